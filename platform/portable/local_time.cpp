// Local time by the machine's zone rules through the C library (localtime_r,
// mktime), and what names the zone: libstdc++ 12 has no time-zone database
// of its own, and the C library's is the one `date` and the journal use.
#include "portable/local_time.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <ctime>
#include <string>
#include <string_view>
#include <sys/stat.h>

#include "platform.h"
#include "portable/backend.h"

namespace platform {
namespace {

using namespace std::chrono;

tm Broken(time_t when) {
    tm fields{};
    localtime_r(&when, &fields);
    return fields;
}

// The smallest offset the zone has in the year of when: looked at twice a month, since no season of a zone
// lasts less than a month.
long SmallestOffsetOfTheYear(const tm& at) {
    long smallest = at.tm_gmtoff;
    for (int month_number = 0; month_number < 12; ++month_number) {
        for (int day_number : {1, 16}) {
            const sys_days day{year{at.tm_year + 1900} / month{static_cast<unsigned>(month_number + 1)} /
                               std::chrono::day{static_cast<unsigned>(day_number)}};
            const time_t noon = static_cast<time_t>(day.time_since_epoch().count()) * kSecondsPerDay + 43'200;
            smallest = std::min(smallest, Broken(noon).tm_gmtoff);
        }
    }
    return smallest;
}

bool IsFile(const std::string& path) {
    struct stat status {};
    return stat(path.c_str(), &status) == 0 && S_ISREG(status.st_mode);
}

// Whether text begins with a POSIX zone's standard name and offset ("EST5", "CET-1", "<+0530>-5:30"):
// the C library then takes its rules from the text itself.
bool IsPosixRule(std::string_view text) {
    size_t at = 0;
    if (!text.empty() && text[0] == '<') {
        at = text.find('>');
        if (at == std::string_view::npos || at < 4) return false;
        ++at;
    } else {
        while (at < text.size() && ((text[at] >= 'A' && text[at] <= 'Z') || (text[at] >= 'a' && text[at] <= 'z'))) ++at;
        if (at < 3) return false;
    }
    if (at < text.size() && (text[at] == '+' || text[at] == '-')) ++at;
    return at < text.size() && text[at] >= '0' && text[at] <= '9';
}

// Whether TZ names a zone the C library can read: a zone file (absolute, or under TZDIR or the system's
// zone directory) or a POSIX rule; an empty TZ is UTC by name.
bool NamesAZone(const std::string& tz) {
    const bool path_form = !tz.empty() && tz[0] == ':';
    const std::string name = path_form ? tz.substr(1) : tz;
    if (name.empty()) return true;
    if (name[0] == '/') return IsFile(name);
    const std::string directory = backend::Environment("TZDIR");
    if (IsFile((directory.empty() ? std::string("/usr/share/zoneinfo") : directory) + "/" + name)) return true;
    return !path_form && IsPosixRule(name);
}

}  // namespace

LocalTime LocalTimeAt(double utc_seconds) {
    const tm fields = Broken(static_cast<time_t>(std::floor(utc_seconds)));
    LocalTime local;
    local.date = year{fields.tm_year + 1900} / month{static_cast<unsigned>(fields.tm_mon + 1)} /
                 day{static_cast<unsigned>(fields.tm_mday)};
    local.hour = fields.tm_hour;
    local.minute = fields.tm_min;
    local.second = fields.tm_sec;
    local.utc_offset = static_cast<int>(fields.tm_gmtoff);
    local.daylight = fields.tm_gmtoff > SmallestOffsetOfTheYear(fields);
    return local;
}

std::string DateText(const LocalTime& local) {
    char text[32];
    std::snprintf(text, sizeof text, "%02u-%02u-%04d", static_cast<unsigned>(local.date.month()),
                  static_cast<unsigned>(local.date.day()), static_cast<int>(local.date.year()));
    return text;
}

std::string TimeText(const LocalTime& local) {
    char text[16];
    std::snprintf(text, sizeof text, "%02d:%02d:%02d", local.hour, local.minute, local.second);
    return text;
}

ZoneNaming MachineZone() {
    tzset();  // TZ as it is now, not as the C library may have read it before
    const std::optional<std::string> tz = backend::EnvironmentValue("TZ");
    if (!tz) return backend::HasLocaltimeFile() ? ZoneNaming::kNamed : ZoneNaming::kNotSet;
    return NamesAZone(*tz) ? ZoneNaming::kNamed : ZoneNaming::kUnknown;
}

double UtcOfLocalTime(const year_month_day& date, int hour, int minute, int second) {
    tm fields{};
    fields.tm_year = static_cast<int>(date.year()) - 1900;
    fields.tm_mon = static_cast<int>(static_cast<unsigned>(date.month())) - 1;
    fields.tm_mday = static_cast<int>(static_cast<unsigned>(date.day()));
    fields.tm_hour = hour;
    fields.tm_min = minute;
    fields.tm_sec = second;
    fields.tm_isdst = -1;
    return static_cast<double>(mktime(&fields));
}

}  // namespace platform

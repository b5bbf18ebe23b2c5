// Time-code lines from a UTC second count.
#include "time_code.h"

#include <chrono>
#include <cstdio>

namespace modem {
namespace {

using namespace std::chrono;

constexpr int64_t kMjdOf1970 = 40587;  // 01-01-1970 is MJD 40587
constexpr int64_t kSecondsPerDay = 86400;

}  // namespace

Civil CivilOf(UtcSecond utc) {
    const int64_t count = utc.count;
    const int64_t days = count >= 0 ? count / kSecondsPerDay : -((-count + kSecondsPerDay - 1) / kSecondsPerDay);
    const int64_t second_of_day = count - days * kSecondsPerDay;  // [0, 86399]
    const sys_days day{std::chrono::days{days}};
    const year_month_day date{day};
    Civil civil{};
    civil.mjd = days + kMjdOf1970;
    civil.year = static_cast<int>(date.year());
    civil.month = static_cast<int>(static_cast<unsigned>(date.month()));
    civil.day = static_cast<int>(static_cast<unsigned>(date.day()));
    civil.day_of_year = static_cast<int>((day - sys_days{date.year() / January / 1}).count()) + 1;
    civil.hour = static_cast<int>(second_of_day / 3600);
    civil.minute = static_cast<int>(second_of_day / 60 % 60);
    civil.second = static_cast<int>(second_of_day % 60) + (utc.sixtieth ? 1 : 0);
    return civil;
}

std::string TimeCodeLine(UtcSecond utc) {
    const Civil c = CivilOf(utc);
    char line[96];
    std::snprintf(line, sizeof line, "%05lld %03d %02d%02d%02d UTC", static_cast<long long>(c.mjd), c.day_of_year, c.hour,
                  c.minute, c.second);
    return line;
}

std::string UtcText(UtcSecond utc) {
    const Civil c = CivilOf(utc);
    char text[64];
    std::snprintf(text, sizeof text, "%04d-%02d-%02d %02d:%02d:%02d", c.year, c.month, c.day, c.hour, c.minute, c.second);
    return text;
}

int64_t ParseUtc(const std::string& text) {
    int y = 0, mo = 0, d = 0, h = 0, mi = 0, s = 0;
    char tail = 0;
    if (std::sscanf(text.c_str(), "%4d-%2d-%2d %2d:%2d:%2d%c", &y, &mo, &d, &h, &mi, &s, &tail) != 6) return -1;
    const year_month_day date{year{y}, month{static_cast<unsigned>(mo)}, day{static_cast<unsigned>(d)}};
    if (!date.ok() || h < 0 || h > 23 || mi < 0 || mi > 59 || s < 0 || s > 59) return -1;
    return sys_days{date}.time_since_epoch().count() * kSecondsPerDay + h * 3600 + mi * 60 + s;
}

}  // namespace modem

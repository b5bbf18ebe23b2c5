// The clock's date and time strings, seconds since midnight, and the setting
// of the time and the date with their refusals.
#include <cmath>
#include <cstdio>
#include <string>
#include <vector>

#include "portable/backend.h"
#include "portable/civil.h"
#include "platform.h"

namespace platform {
namespace {

constexpr int64_t kFirstSettableYear = 1980;
constexpr int64_t kLastSettableYear = 2099;
constexpr size_t kMostFractionDigits = 9;  // nanoseconds, what the system clock takes

struct Instant {
    int64_t days;     // since 01-01-1970, local
    double seconds;   // into the day, [0, 86400)
};

Instant Split(double local_seconds) {
    const double days = std::floor(local_seconds / civil::kSecondsPerDay);
    return {static_cast<int64_t>(days), local_seconds - days * civil::kSecondsPerDay};
}

// The clock read to the nearest second, as the date and time strings show it.
Instant NowToTheSecond() { return Split(std::floor(backend::Clock().LocalNow() + 0.5)); }

std::string TwoDigits(int value) {
    char buffer[8];
    std::snprintf(buffer, sizeof buffer, "%02d", value);
    return buffer;
}

[[noreturn]] void Refuse(const std::string& what, const std::string& text) {
    throw Fault("Illegal function call", what + " \"" + text + "\" refused");
}

// Splits text at separator into fields of one or two digits (the last field
// may be wider when last_width allows); nothing else is accepted.
std::vector<int> Fields(const std::string& text, char separator, size_t last_width, const std::string& what) {
    std::vector<int> fields;
    std::string field;
    auto finish = [&](size_t width) {
        if (field.empty() || field.size() > width) Refuse(what, text);
        fields.push_back(std::stoi(field));
        field.clear();
    };
    for (char c : text) {
        if (c == separator) {
            finish(2);
        } else if (c >= '0' && c <= '9') {
            field += c;
        } else {
            Refuse(what, text);
        }
    }
    finish(last_width);
    return fields;
}

}  // namespace

std::string ClockDate() {
    const civil::Date date = civil::DateFromDays(NowToTheSecond().days);
    char year[24];
    std::snprintf(year, sizeof year, "%04lld", static_cast<long long>(date.year));
    return TwoDigits(date.month) + "-" + TwoDigits(date.day) + "-" + year;
}

std::string ClockTime() {
    const int seconds = static_cast<int>(NowToTheSecond().seconds);
    return TwoDigits(seconds / 3600) + ":" + TwoDigits(seconds / 60 % 60) + ":" + TwoDigits(seconds % 60);
}

float SecondsSinceMidnight() {
    const double hundredths = std::floor(Split(backend::Clock().LocalNow()).seconds * 100.0);
    return static_cast<float>(hundredths / 100.0);
}

void SetClockTime(const std::string& time) {
    // A delay correction gives the seconds a fraction: "H:MM:SS.ffffff".
    const size_t point = time.find('.');
    double fraction = 0;
    if (point != std::string::npos) {
        const std::string digits = time.substr(point + 1);
        if (digits.empty() || digits.size() > kMostFractionDigits ||
            digits.find_first_not_of("0123456789") != std::string::npos) {
            Refuse("time", time);
        }
        fraction = std::stod("0." + digits);
    }
    const std::vector<int> f = Fields(time.substr(0, point), ':', 2, "time");
    if (f.size() != 3 || f[0] > 23 || f[1] > 59 || f[2] > 59) Refuse("time", time);
    const Instant now = Split(backend::Clock().SettingNow());
    backend::Clock().SetLocalNow(static_cast<double>(now.days) * civil::kSecondsPerDay + f[0] * 3600 + f[1] * 60 +
                                 f[2] + fraction);
    backend::Trace("set time " + time);
}

void SetClockDate(const std::string& date) {
    const std::vector<int> f = Fields(date, '-', 4, "date");
    if (f.size() != 3 || f[0] < 1 || f[0] > 12 || f[2] < kFirstSettableYear || f[2] > kLastSettableYear ||
        f[1] < 1 || f[1] > civil::DaysInMonth(f[2], f[0])) {
        Refuse("date", date);
    }
    const Instant now = Split(backend::Clock().SettingNow());
    const int64_t days = civil::DaysFromDate({f[2], f[0], f[1]});
    backend::Clock().SetLocalNow(static_cast<double>(days) * civil::kSecondsPerDay + now.seconds);
    backend::Trace("set date " + date);
}

void SetClockUtcOffset(int hours) { backend::Clock().SetUtcOffset(hours); }

bool ClockFeedsDaemon() { return backend::Clock().FeedsDaemon(); }
double ClockReading() { return backend::Clock().SettingNow(); }
void HandSample(double reading, double offset, int leap) { backend::Clock().HandSample(reading, offset, leap); }
std::vector<double> HandedOffsets() { return backend::Clock().HandedOffsets(); }

double MonotonicSeconds() { return backend::Monotonic(); }

VirtualClock::VirtualClock(double start_local_seconds, double (*monotonic)())
    : local_at_anchor_(start_local_seconds), anchor_(monotonic()), monotonic_(monotonic) {}

double VirtualClock::LocalNow() { return local_at_anchor_ + (monotonic_() - anchor_); }

void VirtualClock::SetLocalNow(double local_seconds) {
    local_at_anchor_ = local_seconds;
    anchor_ = monotonic_();
}

}  // namespace platform

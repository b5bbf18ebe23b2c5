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
    for (size_t start = 0;;) {
        const size_t end = text.find(separator, start);
        const bool last = end == std::string::npos;
        const std::string field = text.substr(start, last ? std::string::npos : end - start);
        const int32_t value = DigitsValue(field, last ? last_width : 2);
        if (value < 0) Refuse(what, text);
        fields.push_back(value);
        if (last) return fields;
        start = end + 1;
    }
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
        const int32_t value = DigitsValue(digits, kMostFractionDigits);
        if (value < 0) Refuse("time", time);
        fraction = value / std::pow(10.0, static_cast<double>(digits.size()));
    }
    const std::vector<int> fields = Fields(time.substr(0, point), ':', 2, "time");
    if (fields.size() != 3) Refuse("time", time);
    const int hour = fields[0], minute = fields[1], second = fields[2];
    if (hour > 23 || minute > 59 || second > 59) Refuse("time", time);
    const Instant now = Split(backend::Clock().SettingNow());
    backend::Clock().SetLocalNow(static_cast<double>(now.days) * civil::kSecondsPerDay + hour * 3600 + minute * 60 +
                                 second + fraction);
    backend::Trace("set time " + time);
}

void SetClockDate(const std::string& date) {
    const std::vector<int> fields = Fields(date, '-', 4, "date");
    if (fields.size() != 3) Refuse("date", date);
    const int month = fields[0], day = fields[1], year = fields[2];
    if (month < 1 || month > 12 || year < kFirstSettableYear || year > kLastSettableYear || day < 1 ||
        day > civil::DaysInMonth(year, month)) {
        Refuse("date", date);
    }
    const Instant now = Split(backend::Clock().SettingNow());
    const int64_t days = civil::DaysFromDate({year, month, day});
    backend::Clock().SetLocalNow(static_cast<double>(days) * civil::kSecondsPerDay + now.seconds);
    backend::Trace("set date " + date);
}

void SetClockUtcOffset(int hours) { backend::Clock().SetUtcOffset(hours); }

double ClockReading() { return backend::Clock().SettingNow(); }

double MonotonicSeconds() { return backend::Monotonic(); }

VirtualClock::VirtualClock(double start_local_seconds, double (*monotonic)())
    : local_at_anchor_(start_local_seconds), anchor_(monotonic()), monotonic_(monotonic) {}

double VirtualClock::LocalNow() { return local_at_anchor_ + (monotonic_() - anchor_); }

void VirtualClock::SetLocalNow(double local_seconds) {
    local_at_anchor_ = local_seconds;
    anchor_ = monotonic_();
}

}  // namespace platform

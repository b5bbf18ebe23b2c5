// The clock's date and time strings, seconds since midnight, and the one
// write of a step.
#include <chrono>
#include <cmath>
#include <cstdio>
#include <string>

#include "civil_date.h"
#include "portable/backend.h"
#include "platform.h"

namespace platform {
namespace {

using namespace std::chrono;

// A reading of the clock: its local day and the seconds into it.
struct Instant {
    sys_days day;
    double seconds;  // [0, 86400)
};

Instant Split(double local_seconds) {
    const civil::DayAndSeconds<double> split = civil::Split(local_seconds);
    return {split.day, split.seconds};
}

// The clock read to the nearest second, as the date and time strings show it.
Instant NowToTheSecond() { return Split(std::floor(backend::Clock().LocalNow() + 0.5)); }

bool IsSettable(double local_seconds) {
    const int year_number = static_cast<int>(year_month_day{Split(local_seconds).day}.year());
    return year_number >= kFirstSettableYear && year_number <= kLastSettableYear;
}

}  // namespace

std::string ClockDate() {
    const year_month_day date{NowToTheSecond().day};
    char text[32];
    std::snprintf(text, sizeof text, "%02u-%02u-%04d", static_cast<unsigned>(date.month()),
                  static_cast<unsigned>(date.day()), static_cast<int>(date.year()));
    return text;
}

std::string ClockTime() {
    const int seconds = static_cast<int>(NowToTheSecond().seconds);
    char text[16];
    std::snprintf(text, sizeof text, "%02d:%02d:%02d", seconds / 3600, seconds / 60 % 60, seconds % 60);
    return text;
}

float SecondsSinceMidnight() {
    const double hundredths = std::floor(Split(backend::Clock().LocalNow()).seconds * 100.0);
    return static_cast<float>(hundredths / 100.0);
}

void StepClock(microseconds offset) {
    // The check reads the clock a moment before the step does: microseconds that matter only for a new time
    // that lands within them of the first or the last settable moment.
    if (!IsSettable(backend::Clock().SettingNow() + duration<double>(offset).count())) {
        throw Fault("Illegal function call", "the clock cannot be set to a date outside " +
                                                 std::to_string(kFirstSettableYear) + " to " +
                                                 std::to_string(kLastSettableYear));
    }
    const double now = backend::Clock().StepBy(offset);
    char line[96];
    std::snprintf(line, sizeof line, "step %+.6f to %.6f", duration<double>(offset).count(), now);
    backend::Trace(line);
}

void SetClockUtcOffset(int hours) { backend::Clock().SetUtcOffset(hours); }

double ClockReading() { return backend::Clock().SettingNow(); }

double MonotonicSeconds() { return backend::Monotonic(); }

VirtualClock::VirtualClock(double start_local_seconds, double (*monotonic)())
    : local_at_anchor_(start_local_seconds), anchor_(monotonic()), monotonic_(monotonic) {}

double VirtualClock::LocalNow() { return local_at_anchor_ + (monotonic_() - anchor_); }

double VirtualClock::StepBy(microseconds offset) {
    local_at_anchor_ += duration<double>(offset).count();
    return LocalNow();
}

}  // namespace platform

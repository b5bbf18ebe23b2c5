// The clock read as one number and shown in local time, and the one write of
// a step.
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

bool IsSettable(double utc_seconds) {
    const int year_number = static_cast<int>(year_month_day{civil::Split(utc_seconds).day}.year());
    return year_number >= kFirstSettableYear && year_number <= kLastSettableYear;
}

// The clock's present moment in local time, rounded to the nearest second.
LocalTime NowToTheSecond() { return LocalTimeAt(std::floor(backend::Clock().Now() + 0.5)); }

}  // namespace

std::string ClockDate() { return DateText(NowToTheSecond()); }

std::string ClockTime() { return TimeText(NowToTheSecond()); }

void StepClock(microseconds offset) {
    // The check reads the clock a moment before the step does: microseconds that matter only for a new time
    // that lands within them of the first or the last settable moment.
    if (!IsSettable(backend::Clock().Now() + duration<double>(offset).count())) {
        throw Fault(FaultKind::kClockRefused, "Illegal function call", "the clock cannot be set to a date outside " +
                                                 std::to_string(kFirstSettableYear) + " to " +
                                                 std::to_string(kLastSettableYear));
    }
    const double now = backend::Clock().StepBy(offset);
    char line[96];
    std::snprintf(line, sizeof line, "step %+.6f to %.6f UTC", duration<double>(offset).count(), now);
    backend::Trace(line);
}

void CheckClockSettable() { backend::Clock().CheckSettable(); }

double ClockReading() { return backend::Clock().Now(); }

double MonotonicSeconds() { return backend::Monotonic(); }

VirtualClock::VirtualClock(double start_utc_seconds, double (*monotonic)())
    : utc_at_anchor_(start_utc_seconds), anchor_(monotonic()), monotonic_(monotonic) {}

double VirtualClock::Now() { return utc_at_anchor_ + (monotonic_() - anchor_); }

double VirtualClock::StepBy(microseconds offset) {
    utc_at_anchor_ += duration<double>(offset).count();
    return Now();
}

}  // namespace platform

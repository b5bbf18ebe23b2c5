// Labels of the service's seconds across a leap second.
#include "service_clock.h"

#include <chrono>
#include <cmath>

#include "civil_date.h"

namespace modem {
namespace {

int64_t FirstOfNextMonth(int64_t utc_count) {
    using namespace std::chrono;
    const year_month_day date{civil::Split(utc_count).day};
    const year_month_day next = date.year() / date.month() / 1d + months{1};
    return civil::FirstSecondOf(next);
}

}  // namespace

ServiceClock::ServiceClock(double utc_minus_monotonic, Leap leap, int64_t month_of)
    : utc_minus_monotonic_(utc_minus_monotonic), leap_(leap), next_month_(FirstOfNextMonth(month_of)) {}

int64_t ServiceClock::TickAt(double now) const {
    return static_cast<int64_t>(std::floor(now + utc_minus_monotonic_));
}

int64_t ServiceClock::ShiftTick() const { return leap_ == Leap::kDelete ? next_month_ - 1 : next_month_; }

UtcSecond ServiceClock::LabelOf(int64_t tick) const {
    switch (leap_) {
        case Leap::kNone: break;
        case Leap::kInsert:
            if (tick == next_month_) return {next_month_ - 1, true};
            if (tick > next_month_) return {tick - 1, false};
            break;
        case Leap::kDelete:
            if (tick >= next_month_ - 1) return {tick + 1, false};
            break;
    }
    return {tick, false};
}

int ServiceClock::LeapIndicator(int64_t tick) const {
    if (leap_ == Leap::kNone || tick >= ShiftTick()) return 0;
    return leap_ == Leap::kInsert ? 1 : 2;
}

double ServiceClock::Dut1(int64_t tick) const {
    const bool after_leap = tick >= ShiftTick();
    switch (leap_) {
        case Leap::kNone: break;
        case Leap::kInsert: return after_leap ? 0.6 : -0.4;
        case Leap::kDelete: return after_leap ? -0.6 : 0.4;
    }
    return 0.1;
}

double ServiceClock::UtcMinusMonotonic(double now) const {
    if (leap_ == Leap::kNone || TickAt(now) < ShiftTick()) return utc_minus_monotonic_;
    return leap_ == Leap::kInsert ? utc_minus_monotonic_ - 1 : utc_minus_monotonic_ + 1;
}

}  // namespace modem

// The time service's UTC: the monotonic clock with a fixed offset, and at most
// one leap second, at the end of the UTC month in which the emulator starts.
//
// The service counts ticks, the whole seconds of the monotonic clock shifted
// by the offset given at the start; tick t begins at monotonic t - offset.
// Without a leap, tick t is the UTC second t (seconds since 01-01-1970, leap
// seconds not counted). An inserted second is the tick after that month's
// 23:59:59 and is labelled 23:59:60; every later tick stands for the UTC
// second one less. A deleted second is 23:59:59 itself: from there on every
// tick stands for the UTC second one more.
#pragma once

#include <cstdint>

#include "civil_time.h"

namespace modem {

enum class Leap { kNone, kInsert, kDelete };

class ServiceClock {
public:
    // utc_minus_monotonic: UTC (seconds since 1970) less the monotonic clock at
    // the start; month_of: a UTC second in the month at whose end the leap falls.
    ServiceClock(double utc_minus_monotonic, Leap leap, int64_t month_of);

    // The monotonic second at which tick begins.
    double MonotonicOf(int64_t tick) const { return static_cast<double>(tick) - utc_minus_monotonic_; }
    // The tick under way at monotonic second now.
    int64_t TickAt(double now) const;
    UtcSecond LabelOf(int64_t tick) const;
    // The ACTS leap indicator in tick: 1 or 2 while an inserted or deleted second
    // is still to come this month, else 0.
    int LeapIndicator(int64_t tick) const;
    // UT1 - UTC in tick as the services announce it: 0.1 s, or values that show a leap second moving it by a
    // whole second.
    double Dut1(int64_t tick) const;
    // UTC less monotonic at monotonic second now: what a clock set right reads
    // less the monotonic clock, one second less after an inserted second
    // (during 23:59:60 a clock reads 23:59:59 again) and one more after a
    // deleted one.
    double UtcMinusMonotonic(double now) const;
    Leap LeapKind() const { return leap_; }
    // The tick from which the labels are shifted; meaningless without a leap.
    int64_t ShiftTick() const;

private:
    double utc_minus_monotonic_;
    Leap leap_;
    int64_t next_month_;  // UTC second count of 00:00:00 on the first of the next month
};

}  // namespace modem

// The operating system's clock: read as UTC, stepped in one write.
#pragma once

#include <chrono>
#include <ctime>

#include "portable/wall_clock.h"

namespace platform::posix {

class SystemClock final : public WallClock {
public:
    // set_realtime and read_realtime stand for clock_settime and
    // clock_gettime of CLOCK_REALTIME, so that a test can see what would be
    // set, at a moment of its choosing, without touching the machine's clock.
    using SetRealtime = int (*)(const timespec*);
    using ReadRealtime = timespec (*)();
    explicit SystemClock(SetRealtime set_realtime, ReadRealtime read_realtime = ReadRealtimeClock);

    // CLOCK_REALTIME: UTC.
    double Now() override;
    // One clock_settime of a fresh reading plus offset: no zone enters.
    double StepBy(std::chrono::microseconds offset) override;
    // CAP_SYS_TIME among the process's effective capabilities (capget).
    void CheckSettable() override;

    static timespec ReadRealtimeClock();

private:
    SetRealtime set_realtime_;
    ReadRealtime read_realtime_;
};

// clock_settime of CLOCK_REALTIME: what sets the machine's clock.
int SetRealtimeClock(const timespec* when);

// Seconds since 1970 with a fraction as a timespec, to the nearest nanosecond.
timespec TimespecOf(double seconds);

}  // namespace platform::posix

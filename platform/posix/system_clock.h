// The operating system's clock: read as the system's local time, and in the
// program's own local time (UTC less the program's offset); stepped in one
// write.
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

    // The system's local time under the process's TZ, as `date` shows it.
    double LocalNow() override;
    // UTC less the program's offset.
    double SettingNow() override;
    // One clock_settime of a fresh UTC reading plus offset: the program's
    // offset and the system's zone rules do not enter.
    double StepBy(std::chrono::microseconds offset) override;
    void SetUtcOffset(int hours) override { utc_offset_hours_ = hours; }
    // UTC seconds since 1970 of local_seconds, the program's own local time.
    double UtcOf(double local_seconds) const;

    static timespec ReadRealtimeClock();

private:
    SetRealtime set_realtime_;
    ReadRealtime read_realtime_;
    int utc_offset_hours_ = 0;
};

// clock_settime of CLOCK_REALTIME: what sets the machine's clock.
int SetRealtimeClock(const timespec* when);

// Seconds since 1970 with a fraction as a timespec, to the nearest nanosecond.
timespec TimespecOf(double seconds);

}  // namespace platform::posix

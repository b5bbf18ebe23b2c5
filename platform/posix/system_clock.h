// The operating system's clock: read as the system's local time, set in the
// program's own local time turned back into UTC with the program's offset.
#pragma once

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
    // The clock gets local_seconds plus the program's offset as UTC.
    void SetLocalNow(double local_seconds) override;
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

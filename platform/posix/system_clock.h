// The operating system's clock, read and set as local time.
#pragma once

#include <ctime>

#include "common/wall_clock.h"

namespace platform::posix {

class SystemClock final : public WallClock {
public:
    // set_realtime stands for clock_settime(CLOCK_REALTIME, ...), so that a
    // test can see what would be set without touching the machine's clock.
    using SetRealtime = int (*)(const timespec*);
    explicit SystemClock(SetRealtime set_realtime);

    double LocalNow() override;
    void SetLocalNow(double local_seconds) override;

private:
    SetRealtime set_realtime_;
};

int SetRealtimeClock(const timespec* when);

// Parses "MM-DD-YYYY HH:MM:SS" into local seconds since 01-01-1970; a fault
// when malformed.
double ParseClockStart(const std::string& text);

}  // namespace platform::posix

// The clock and the time daemon's feed of the run, as VEREVO_CLOCK chooses
// them: the system clock (the default), a virtual clock, or the system clock
// read only while its samples go to a time daemon (sock:PATH, shm:UNIT).
#pragma once

#include <memory>
#include <string>

#include "portable/wall_clock.h"
#include "posix/daemon_feed/daemon_feed.h"

namespace platform::posix {

// VEREVO_CLOCK as this run reads it, once: "system" when it is not set.
const std::string& ClockSetting();

// Makes the run's clock from VEREVO_CLOCK (and VEREVO_CLOCK_START) unless it
// is made: a bad setting is a fault now, before the program prints anything.
void ChooseClock();

// The clock for the rest of the run and the feed that goes with it (none for
// a clock that is set); with a null clock, the next use makes both afresh from
// VEREVO_CLOCK, read again (as every run starts).
void UseClock(std::unique_ptr<WallClock> clock, std::unique_ptr<DaemonFeed> feed = nullptr);

// Parses "MM-DD-YYYY HH:MM:SS" (VEREVO_CLOCK_START), a local time in the
// machine's zone, into UTC seconds since 01-01-1970 as mktime takes it
// (portable/local_time.h); a fault when malformed.
double ParseClockStart(const std::string& text);

}  // namespace platform::posix

// Whether daylight-saving time is in effect, the clock as it was before the
// call, and the hours between UTC and local time from TZ.
#pragma once

#include <cstdint>

namespace sequence {

// "Daylight Savings Time is [NOT ]in effect." and an empty line; for a clock
// whose year the calendar does not compute with, "... is not known: the
// clock reads MM-DD-YYYY." instead.
void DaylightSavingReport();
// OldTime, OldDate, ZoneHours and UtcOffset from TZ; three lines when TZ is
// not set. A clock that cannot say whether daylight-saving time is in effect
// leaves it out until the service's time has come.
void CaptureOldValuesAndZone();

// Once, at the first line of the service's time (UTC seconds since
// 01-01-1970): UtcOffset becomes ZoneHours less the daylight-saving rule at
// that moment, whatever the clock reads, and the clock is told it.
void DaylightSavingFromService(int64_t utc_seconds);

// 1 while the program's daylight-saving rule is in effect at a moment of
// local standard time (seconds since 01-01-1970, UTC less the zone's hours):
// after 02:00:00 on the first Sunday of April, before 02:00:00 on the last
// Sunday of October of its year; else 0.
int16_t DaylightFlagAt(int64_t standard_seconds);

}  // namespace sequence

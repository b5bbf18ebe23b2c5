// Whether daylight-saving time is in effect, the clock as it was before the
// call, and the hours between UTC and local time from TZ.
#pragma once

#include <cstdint>
#include <optional>
#include <string>

namespace sequence {

// The clock as it was before the call.
struct ClockBefore {
    std::string OldTime;            // the clock's HH:MM:SS before the call
    std::string OldDate;            // the clock's MM-DD-YYYY before the call
};

// The hours between UTC and local time.
struct Zone {
    std::optional<int16_t> ZoneHours;  // TZ's first digit, 5 when TZ is not set; none when it holds no digit
    int16_t UtcOffset = 0;          // hours subtracted from UTC to give local time
    bool DaylightFromService = false;  // UtcOffset's daylight saving decided from the service's first line
};

// "Daylight Savings Time is [NOT ]in effect." and an empty line; for a clock
// whose year the calendar does not compute with, "... is not known: the
// clock reads MM-DD-YYYY." instead.
void DaylightSavingReport();
// OldTime, OldDate, ZoneHours and UtcOffset from TZ; three lines when TZ is
// not set. A clock that cannot say whether daylight-saving time is in effect
// leaves it out until the service's time has come.
void CaptureOldValuesAndZone(ClockBefore& before, Zone& zone);

// Once, at the first line of the service's time (UTC seconds since
// 01-01-1970): UtcOffset becomes ZoneHours less the daylight-saving rule at
// that moment, whatever the clock reads, and the clock is told it.
void DaylightSavingFromService(Zone& zone, int64_t utc_seconds);

// 1 while the program's daylight-saving rule is in effect at a moment of
// local standard time (seconds since 01-01-1970, UTC less the zone's hours):
// after 02:00:00 on the first Sunday of April, before 02:00:00 on the last
// Sunday of October of its year; else 0.
int16_t DaylightFlagAt(int64_t standard_seconds);

}  // namespace sequence

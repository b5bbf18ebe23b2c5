// What the time codes of the two services share: a marker's freshness, and
// the capture of a line whose fields have been checked, through the one
// local-time arithmetic.
#pragma once

#include <chrono>
#include <cstdint>
#include <string>

namespace sequence {

// MJD 40587 is 01-01-1970, the first day of std::chrono's system clock.
inline constexpr int32_t kMjdOfUnixEpoch = 40587;

// The calendar date of a Modified Julian Date.
std::chrono::year_month_day DateOfMjd(int32_t mjd);

// The value of the width digits at position first (from 1) of text; -1
// unless all of them are there and are digits.
int32_t DigitsAt(const std::string& text, size_t first, size_t width);

// A marker after which more than this many bytes had already arrived when it
// was read waited in the port for that many character times or more: it is
// not on time any more. The marker's own line end follows it at once.
inline constexpr int kFreshBacklog = 3;

// Captures RxBuffer as the line of the UTC day mjd and time hour:minute:second
// (checked: 0-23, 0-59, 0-59), "UTC" at position utc_position: the local hour,
// the day correction and NewTime with the delay correction added. False, and
// nothing captured, when the day to set is outside what the clock can take.
bool CaptureTimeCode(int32_t mjd, int32_t hour, int32_t minute, int32_t second, size_t utc_position);

// The time to set at the marker with the delay correction added, as
// "H:MM:SS.ffffff", for a line of local_hour:minute:second; local_hour and
// day_correction follow when the delay carries the time over midnight.
std::string TimeWithDelay(int16_t& local_hour, int32_t minute, int32_t second, int16_t& day_correction);

// ACTS: whether the byte just received is the on-time marker of a line of the
// ACTS form, and the handling of that marker (its line checked and captured,
// the marker echoed, the clock set at the first '#' or after ten '*'); true
// once the clock is set.
bool EndsActsLine();
bool ActsMarkerHandling();

}  // namespace sequence

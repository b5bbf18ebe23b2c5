// The time services' lines: USNO's 1200 bit/s time code "jjjjj nnn hhmmss UTC"
// (the Modified Julian Date, the day of the year and the time of day in UTC)
// and the civil fields of a UTC second that both services print.
#pragma once

#include <cstdint>
#include <string>

#include "service_clock.h"

namespace modem {

// The UTC date and time of a second; second is 60 for an inserted leap second.
struct Civil {
    int64_t mjd;
    int year, month, day, day_of_year;
    int hour, minute, second;
};
Civil CivilOf(UtcSecond utc);

// The USNO line (without its line end) for a UTC second.
std::string TimeCodeLine(UtcSecond utc);
inline std::string TimeCodeLine(int64_t utc_seconds) { return TimeCodeLine(UtcSecond{utc_seconds, false}); }

// "YYYY-MM-DD HH:MM:SS" of a UTC second (23:59:60 for an inserted one).
std::string UtcText(UtcSecond utc);

// Seconds since 01-01-1970 UTC of "YYYY-MM-DD HH:MM:SS"; -1 when malformed.
int64_t ParseUtc(const std::string& text);

}  // namespace modem

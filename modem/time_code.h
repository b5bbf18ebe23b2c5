// The time service's 1200 bit/s time code: "jjjjj nnn hhmmss UTC", the
// Modified Julian Date, the day of the year and the time of day in UTC.
#pragma once

#include <cstdint>
#include <string>

namespace modem {

// The line (without its line end) for the UTC second given as seconds since
// 01-01-1970 00:00:00 UTC.
std::string TimeCodeLine(int64_t utc_seconds);

// Seconds since 01-01-1970 UTC of "YYYY-MM-DD HH:MM:SS"; -1 when malformed.
int64_t ParseUtc(const std::string& text);

}  // namespace modem

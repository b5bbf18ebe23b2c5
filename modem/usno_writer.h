// The Naval Observatory's (USNO) time code at 1200 bit/s: every second the
// line "jjjjj nnn hhmmss UTC" (the Modified Julian Date, the day of the year
// and the time of day in UTC), CR LF, then the on-time marker '*' on a line of its own.
#pragma once

#include <cstdint>
#include <string>

#include "civil_time.h"

namespace modem {

// The USNO line (without its line end) for a UTC second.
std::string UsnoLine(UtcSecond utc);
inline std::string UsnoLine(int64_t utc_seconds) { return UsnoLine(UtcSecond{utc_seconds, false}); }

}  // namespace modem

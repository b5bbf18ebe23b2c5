// The Naval Observatory's (USNO) time code at 1200 bit/s: every second the
// line "jjjjj nnn hhmmss UTC" (the Modified Julian Date, the day of the year
// and the time of day in UTC), CR LF, then the on-time marker '*' on a line of
// its own; and the writer that sends it.
//
// With c and d as time_service.h has them: '*' begins to leave 1.7 ms after the
// second its line announced (as USNO describes its code), so its last bit
// arrives at second + 1.7 ms + c + d. USNO does not measure the line.
#pragma once

#include <cstdint>
#include <string>

#include "civil_time.h"
#include "service_writer.h"

namespace modem {

// The USNO line (without its line end) for a UTC second.
std::string UsnoLine(UtcSecond utc);
inline std::string UsnoLine(int64_t utc_seconds) { return UsnoLine(UtcSecond{utc_seconds, false}); }

// USNO's writer: the line half a second before its second, the '*' 1.7 ms after it, no loop-back.
const ServiceWriter& UsnoWriter();

}  // namespace modem

// Local time by the machine's zone rules, both ways, as the C library keeps
// them; the public half is in platform.h.
#pragma once

#include <chrono>

namespace platform {

// UTC seconds since 01-01-1970 of a local date and time in the machine's
// zone, as mktime takes it with tm_isdst = -1: an hour that a change of
// season skips is moved forward by the change; of an hour that a change
// repeats, glibc picks one passing (in a fresh process the second, in
// standard time).
double UtcOfLocalTime(const std::chrono::year_month_day& date, int hour, int minute, int second);

}  // namespace platform

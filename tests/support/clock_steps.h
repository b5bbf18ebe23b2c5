// The clock's steps as the program's trace records them, one line each:
// "<monotonic> step +0.010000 to 1798045501.123456 UTC", the offset in
// seconds and the time the clock then read, UTC.
#pragma once

#include <string>
#include <vector>

namespace testing_support {

struct ClockStep {
    double at;      // monotonic seconds of the trace line, just after the write
    double offset;  // seconds, positive: forward
    double to;      // the clock's new reading: UTC seconds since 01-01-1970 00:00:00
};

// Every step in a trace, in order.
std::vector<ClockStep> ClockSteps(const std::string& trace);

// "MM-DD-YYYY" and "HH:MM:SS" of UTC seconds since 01-01-1970 in a zone
// hours_west of UTC, the second rounded to the nearest, as the program's
// report shows a reading.
std::string DateOf(double utc_seconds, int hours_west);
std::string TimeOf(double utc_seconds, int hours_west);

}  // namespace testing_support

// NIST's Automated Computer Time Service (ACTS) time code at 1200 bit/s:
// header lines after the connection, then every second
// "JJJJJ YR-MO-DA HH:MM:SS TT L DUT1 msADV UTC(NIST) OTM", 50 characters up to
// and including the on-time marker, then CR LF. The time in a line is the
// time at which its on-time marker arrives: the service sends the marker early
// by msADV milliseconds. And the writer that sends it.
//
// With c, d and L as time_service.h has them: the marker begins to leave A
// (msADV) before the second of its line. '*': A = 45.0 ms, so it arrives at
// second - 45.0 ms + c + d. The round trip R, from the marker beginning to
// leave to the echo's last bit arriving back, is 2c + 2d + L; once measured, A
// is R / 2 (exactly: msADV shows it to 0.1 ms) and '#' arrives at second - L / 2.
#pragma once

#include <string>

#include "civil_time.h"
#include "service_writer.h"

namespace modem {

// The lines that the service sends once after the connection, each with its line end.
std::string ActsHeader();

// TT: 00 on standard time, 50 on daylight time in the United States; in the
// month of a change, counting down a day at a time at 00:00 UTC to the day of
// the change, 51 (to daylight time) or 01 (to standard time) on that day.
int DaylightCode(UtcSecond utc);

struct ActsFields {
    int leap_indicator = 0;     // L: 0, 1 a second is inserted at the end of this month, 2 one is deleted
    double dut1 = 0.1;          // UT1 - UTC in seconds, [-0.8, +0.8]
    double advance_ms = 45.0;   // msADV, [0, 999.9]
    char marker = '*';          // '*', or '#' once the loop-back has measured the line
};

// The line up to and including the on-time marker (50 characters), without its line end.
std::string ActsLine(UtcSecond utc, const ActsFields& fields);

// ACTS's writer: the header on a new call, each marker msADV early, msADV measured from the markers' echoes.
const ServiceWriter& ActsWriter();

}  // namespace modem

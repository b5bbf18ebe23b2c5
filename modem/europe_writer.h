// The European telephone time code at 1200 bit/s, with German legal time (as
// PTB sends it): one line a second, 78 characters then CR LF, whose second
// begins when the CR has left and the LF begins. Columns from 0:
// 0-18 local date and time "YYYY-MM-DD hh:mm:ss", column 13 ':' or 'A'/'B'
// in the first and second pass of the hour counted twice in October;
// 20-23 "MEZ " or "MESZ"; 25 ISO day of the week, 26-27 ISO week and 28-30 day
// of the year, all of the local date; 31-36 MMDDhh (local) of the next
// changeover; 37-48 UTC YYYYMMDDhhmm (its second is the local one); 49-53 MJD
// of the UTC date; 54-55 DUT1 sign and tenths; 56-58 '+' or '-' and the month
// at whose end a leap second falls, or "000"; 59-61 the line's delay in
// milliseconds; 62 the number of the text in 63-76; 77 the marker, '*' while
// the delay is assumed, '#' once it is measured. And the writer that sends it.
//
// With c, d and L as time_service.h has them: the line leaves so that the CR
// has left A before the second, and the CR's last bit arrives at
// second - A + d. '*': A is the assumed 50 ms, so the CR arrives at
// second + d - 50 ms (on time when d is 50 ms). The marker begins to leave 2c
// before the CR has left, arrives c + d later and is echoed L after that, so
// its echo's last bit reaches the service 2d + L after the CR left: R = 2d + L,
// whatever c. Once measured, A = R / 2 = d + L / 2 (used exactly; columns 59-61
// show it rounded to the millisecond) and the CR of a '#' line arrives at
// second - L / 2.
#pragma once

#include <cstdint>
#include <string>

#include "civil_time.h"
#include "service_writer.h"

namespace modem {

// German legal time: summer time (MESZ, UTC+2) from 01:00 UTC on the last
// Sunday of March to 01:00 UTC on the last Sunday of October, else MEZ (UTC+1).
bool GermanSummerTime(int64_t utc_seconds);

struct EuropeFields {
    double dut1 = 0.1;    // UT1 - UTC in seconds, [-0.9, +0.9]
    int leap = 0;         // +1 a second is inserted at the end of this UTC month, -1 deleted, 0 none announced
    int delay_ms = 50;    // the line's one-way delay, assumed or measured, [0, 999]
    int text_number = 0;  // [0, 9]
    std::string text;     // at most 14 characters, padded with blanks
    char marker = '*';
};

// The line (78 characters) without its CR LF.
std::string EuropeLine(UtcSecond utc, const EuropeFields& fields);

// The European writer: the CR after the marker on time, the delay measured from the markers' echoes, and a
// text in columns 63-76 that changes every second.
const ServiceWriter& EuropeWriter();

}  // namespace modem

// ACTS lines and the daylight-saving code of the United States rule.
#include "acts_code.h"

#include <chrono>
#include <cmath>
#include <cstdio>

#include "civil_time.h"

namespace modem {
namespace {

using namespace std::chrono;

// The day of the month of the n-th Sunday (n from 1) of a month.
int NthSunday(int y, unsigned m, unsigned n) {
    return static_cast<int>(static_cast<unsigned>(year_month_day{year{y} / month{m} / Sunday[n]}.day()));
}

}  // namespace

std::string ActsHeader() {
    // As NIST describes the header; the "? = HELP" menu itself is not modelled.
    return "\r\n"
           "? = HELP\r\n"
           "National Institute of Standards and Technology\r\n"
           "Telephone Time Service\r\n"
           "\r\n"
           "                        D  L D\r\n"
           " MJD  YR MO DA H  M  S  ST S UT1 msADV         OTM\r\n";
}

int DaylightCode(UtcSecond utc) {
    // Since 2007: daylight time from the second Sunday of March to the first Sunday of November.
    const Civil c = CivilOf(utc);
    if (c.month == 3) {
        const int change = NthSunday(c.year, 3, 2);
        return c.day <= change ? 51 + (change - c.day) : 50;
    }
    if (c.month == 11) {
        const int change = NthSunday(c.year, 11, 1);
        return c.day <= change ? 1 + (change - c.day) : 0;
    }
    return c.month > 3 && c.month < 11 ? 50 : 0;
}

std::string ActsLine(UtcSecond utc, const ActsFields& fields) {
    const Civil c = CivilOf(utc);
    // DUT1 in tenths with its sign and no leading zero: "+.1", "-.4".
    const long tenths = std::lround(fields.dut1 * 10.0);
    char line[80];
    std::snprintf(line, sizeof line, "%05lld %02d-%02d-%02d %02d:%02d:%02d %02d %d %c.%ld %05.1f UTC(NIST) %c",
                  static_cast<long long>(c.mjd), c.year % 100, c.month, c.day, c.hour, c.minute, c.second,
                  DaylightCode(utc), fields.leap_indicator, tenths < 0 ? '-' : '+', std::labs(tenths),
                  fields.advance_ms, fields.marker);
    return line;
}

}  // namespace modem

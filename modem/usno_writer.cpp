// USNO lines from a UTC second.
#include "usno_writer.h"

#include <cstdio>

namespace modem {

std::string UsnoLine(UtcSecond utc) {
    const Civil civil = CivilOf(utc);
    char line[96];
    std::snprintf(line, sizeof line, "%05lld %03d %02d%02d%02d UTC", static_cast<long long>(civil.mjd),
                  civil.day_of_year, civil.hour, civil.minute, civil.second);
    return line;
}

}  // namespace modem

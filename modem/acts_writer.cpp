// ACTS lines, the daylight-saving code of the United States rule, and when ACTS sends them.
#include "acts_writer.h"

#include <algorithm>
#include <chrono>
#include <cmath>
#include <cstdio>

#include "civil_time.h"

namespace modem {
namespace {

using namespace std::chrono;

constexpr size_t kToMarker = 49;          // characters of a line before its marker
constexpr double kAssumedAdvance = 0.045;

// The day of the month of the n-th Sunday (n from 1) of a month.
int NthSunday(int year_number, unsigned month_number, unsigned nth) {
    return static_cast<int>(
        static_cast<unsigned>(year_month_day{year{year_number} / month{month_number} / Sunday[nth]}.day()));
}

class Acts final : public ServiceWriter {
public:
    std::string CallHeader() const override { return ActsHeader(); }
    std::string LineText(const LineMoment& moment) const override {
        ActsFields fields;
        fields.leap_indicator = moment.clock.LeapIndicator(moment.tick);
        fields.dut1 = moment.clock.Dut1(moment.tick);
        fields.advance_ms = std::min(999.9, moment.advance * 1e3);
        fields.marker = moment.marker;
        return ActsLine(moment.label, fields).substr(0, kToMarker);
    }
    double MarkerDueAt(double second, double advance, double /*character_time*/) const override {
        return second - advance;
    }
    double LineDueAt(double /*tick_begins*/, double marker_due, double character_time) const override {
        return marker_due - static_cast<double>(kToMarker) * character_time;
    }
    std::string AdvanceNote(double advance) const override {
        char note[32];
        std::snprintf(note, sizeof note, " msadv %05.1f", advance * 1e3);
        return note;
    }
    bool MeasuresLine() const override { return true; }
    double AssumedAdvance() const override { return kAssumedAdvance; }
};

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
    const Civil civil = CivilOf(utc);
    if (civil.month == 3) {
        const int change = NthSunday(civil.year, 3, 2);
        return civil.day <= change ? 51 + (change - civil.day) : 50;
    }
    if (civil.month == 11) {
        const int change = NthSunday(civil.year, 11, 1);
        return civil.day <= change ? 1 + (change - civil.day) : 0;
    }
    return civil.month > 3 && civil.month < 11 ? 50 : 0;
}

std::string ActsLine(UtcSecond utc, const ActsFields& fields) {
    const Civil civil = CivilOf(utc);
    // DUT1 in tenths with its sign and no leading zero: "+.1", "-.4".
    const long tenths = std::lround(fields.dut1 * 10.0);
    char line[80];
    std::snprintf(line, sizeof line, "%05lld %02d-%02d-%02d %02d:%02d:%02d %02d %d %c.%ld %05.1f UTC(NIST) %c",
                  static_cast<long long>(civil.mjd), civil.year % 100, civil.month, civil.day, civil.hour,
                  civil.minute, civil.second,
                  DaylightCode(utc), fields.leap_indicator, tenths < 0 ? '-' : '+', std::labs(tenths),
                  fields.advance_ms, fields.marker);
    return line;
}

const ServiceWriter& ActsWriter() {
    static const Acts writer;
    return writer;
}

}  // namespace modem

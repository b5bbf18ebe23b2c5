// USNO lines from a UTC second, and when USNO sends them.
#include "usno_writer.h"

#include <cstdio>

namespace modem {
namespace {

constexpr double kLineLead = 0.5;       // a line goes out this long before the second it announces
constexpr double kMarkerLate = 0.0017;  // and its '*' this long after the second

class Usno final : public ServiceWriter {
public:
    std::string LineText(const LineMoment& moment) const override { return UsnoLine(moment.label) + "\r\n"; }
    double MarkerDueAt(double second, double /*advance*/, double /*character_time*/) const override {
        return second + kMarkerLate;
    }
    double LineDueAt(double tick_begins, double /*marker_due*/, double /*character_time*/) const override {
        return tick_begins - kLineLead;
    }
    char Marker(bool /*calibrated*/) const override { return '*'; }
    std::string AdvanceNote(double /*advance*/) const override { return {}; }
    bool MeasuresLine() const override { return false; }
    // USNO sends no advance: the marker is late by a fixed amount instead.
    double AssumedAdvance() const override { return 0; }
};

}  // namespace

std::string UsnoLine(UtcSecond utc) {
    const Civil civil = CivilOf(utc);
    char line[96];
    std::snprintf(line, sizeof line, "%05lld %03d %02d%02d%02d UTC", static_cast<long long>(civil.mjd),
                  civil.day_of_year, civil.hour, civil.minute, civil.second);
    return line;
}

const ServiceWriter& UsnoWriter() {
    static const Usno writer;
    return writer;
}

}  // namespace modem

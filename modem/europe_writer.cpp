// European time code lines in German legal time, and when the service sends them.
#include "europe_writer.h"

#include <algorithm>
#include <chrono>
#include <cmath>
#include <cstdio>
#include <iterator>

#include "civil_date.h"
#include "civil_time.h"

namespace modem {
namespace {

using namespace std::chrono;

constexpr int64_t kChangeoverUtcHour = 1;  // both changes happen at 01:00 UTC
constexpr size_t kTextLength = 14;         // columns 63-76
constexpr size_t kToMarker = 77;           // characters of a line before its marker
constexpr double kMarkerToOnTime = 2;      // characters from the marker beginning to leave to the CR having left
constexpr double kAssumedAdvance = 0.050;
// The text that a line carries in columns 63-76, one after the other, numbered from 0.
constexpr const char* kTexts[] = {"", "VE-REVO MODEM", "EMULATED LINE"};
constexpr int kTextCount = static_cast<int>(std::size(kTexts));

// The UTC second count at which summer time begins (March) or ends (October) of a year.
int64_t Changeover(int year_number, unsigned month_number) {
    const sys_days day{year{year_number} / month{month_number} / Sunday[last]};
    return civil::FirstSecondOf(day) + kChangeoverUtcHour * kSecondsPerHour;
}

int YearOf(int64_t utc_seconds) { return CivilOf({utc_seconds, false}).year; }

class Europe final : public ServiceWriter {
public:
    std::string LineText(const LineMoment& moment) const override {
        EuropeFields fields;
        fields.dut1 = moment.clock.Dut1(moment.tick);
        // Announced for the whole month of the leap, its own 23:59:60 included.
        if (moment.clock.LeapIndicator(moment.tick) != 0 || moment.label.sixtieth) {
            fields.leap = moment.clock.LeapKind() == Leap::kInsert ? 1 : -1;
        }
        fields.delay_ms = static_cast<int>(std::lround(moment.advance * 1e3));
        fields.text_number = static_cast<int>(moment.tick % kTextCount);
        fields.text = kTexts[fields.text_number];
        fields.marker = moment.marker;
        return EuropeLine(moment.label, fields).substr(0, kToMarker);
    }
    // The second begins when the CR after the marker has left: the marker leaves two characters before that.
    double MarkerDueAt(double second, double advance, double character_time) const override {
        return second - advance - kMarkerToOnTime * character_time;
    }
    double LineDueAt(double /*tick_begins*/, double marker_due, double character_time) const override {
        return marker_due - static_cast<double>(kToMarker) * character_time;
    }
    size_t OnTimeByte() const override { return 1; }
    std::string AdvanceNote(double advance) const override {
        char note[32];
        std::snprintf(note, sizeof note, " delay %03ld", std::lround(advance * 1e3));
        return note;
    }
    bool MeasuresLine() const override { return true; }
    double AssumedAdvance() const override { return kAssumedAdvance; }
    // The echo is timed from the CR having left, so that the character time does not enter the delay.
    double EchoTimedFrom(double marker_left, double character_time) const override {
        return marker_left + kMarkerToOnTime * character_time;
    }
};

}  // namespace

bool GermanSummerTime(int64_t utc_seconds) {
    const int this_year = YearOf(utc_seconds);
    return utc_seconds >= Changeover(this_year, 3) && utc_seconds < Changeover(this_year, 10);
}

std::string EuropeLine(UtcSecond utc, const EuropeFields& fields) {
    const bool summer = GermanSummerTime(utc.count);
    const int64_t offset = (summer ? 2 : 1) * kSecondsPerHour;
    const Civil local = CivilOf({utc.count + offset, utc.sixtieth});
    const Civil universal = CivilOf(utc);

    // The hour that October's change counts twice: 02:00-02:59 local, first
    // in summer time (the hour before the change), then in standard time.
    const int this_year = universal.year;
    const int64_t autumn = Changeover(this_year, 10);
    char hour_mark = ':';
    if (utc.count >= autumn - kSecondsPerHour && utc.count < autumn) hour_mark = 'A';
    if (utc.count >= autumn && utc.count < autumn + kSecondsPerHour) hour_mark = 'B';

    // The next changeover after this second: the change to summer time happens
    // at 02:00 local (standard time), the change back at 03:00 local (summer time).
    int64_t next = Changeover(this_year, 3);
    if (utc.count >= next) next = autumn;
    if (utc.count >= next) next = Changeover(this_year + 1, 3);
    const bool to_summer = next != autumn;
    const Civil change = CivilOf({next, false});

    const sys_days local_day{year{local.year} / month{static_cast<unsigned>(local.month)} /
                             day{static_cast<unsigned>(local.day)}};
    const long tenths = std::lround(fields.dut1 * 10.0);
    const char leap_sign = fields.leap > 0 ? '+' : '-';
    char leap[4];
    if (fields.leap == 0) {
        std::snprintf(leap, sizeof leap, "000");
    } else {
        std::snprintf(leap, sizeof leap, "%c%02d", leap_sign, universal.month);
    }
    std::string text = fields.text.substr(0, kTextLength);
    text.resize(kTextLength, ' ');

    char line[96];
    std::snprintf(line, sizeof line,
                  "%04d-%02d-%02d %02d%c%02d:%02d %s %u%02d%03d%02d%02d%02d%04d%02d%02d%02d%02d%05lld%c%ld%s%03d%d%s%c",
                  local.year, local.month, local.day, local.hour, hour_mark, local.minute, local.second,
                  summer ? "MESZ" : "MEZ ", weekday{local_day}.iso_encoding(), civil::IsoWeek(local_day),
                  local.day_of_year, change.month, change.day, to_summer ? 2 : 3, universal.year, universal.month,
                  universal.day, universal.hour, universal.minute, static_cast<long long>(universal.mjd),
                  tenths < 0 ? '-' : '+', std::labs(tenths), leap, std::clamp(fields.delay_ms, 0, 999),
                  fields.text_number % 10, text.c_str(), fields.marker);
    return line;
}

const ServiceWriter& EuropeWriter() {
    static const Europe writer;
    return writer;
}

}  // namespace modem

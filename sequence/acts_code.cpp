// NIST's Automated Computer Time Service (ACTS): its lines
// "JJJJJ YR-MO-DA HH:MM:SS TT L DUT1 msADV UTC(NIST) OTM", each checked
// whole, and its loop-back: every on-time marker is echoed, so that the
// service measures the line and advances its marker by the one-way delay,
// sending '#' for '*' from then on.
#include <chrono>
#include <string_view>

#include "platform.h"
#include "run_state.h"
#include "time_code.h"

namespace sequence {
namespace {

// The form of a line up to and including its on-time marker, column by
// column: d a digit, s the sign of DUT1, m the marker; everything else stands
// as it is.
constexpr std::string_view kForm = "ddddd dd-dd-dd dd:dd:dd dd d s.d ddd.d UTC(NIST) m";
static_assert(kForm.size() == 50, "the marker stands in column 50");
constexpr size_t kUtcColumn = 40;
// A service that has not sent '#' after this many '*' does not hear the
// echoes (a modem or line without loop-back): the clock then takes a '*'.
constexpr int kStarsWithoutLoopBack = 10;

bool HasForm(std::string_view line) {
    if (line.size() != kForm.size()) return false;
    for (size_t i = 0; i < kForm.size(); ++i) {
        const char c = line[i];
        switch (kForm[i]) {
            case 'd':
                if (c < '0' || c > '9') return false;
                break;
            case 's':
                if (c != '+' && c != '-') return false;
                break;
            case 'm':
                if (c != '*' && c != '#') return false;
                break;
            default:
                if (c != kForm[i]) return false;
        }
    }
    return true;
}

// Checks every field of a line of the form and captures it; false when one
// fails. A two-digit year takes its century from the MJD, which must be the
// day of YR-MO-DA. A second 60, a leap second, is refused like any other
// value the clock cannot take: the next line sets the clock.
bool CaptureIfValid(const std::string& line, size_t utc_position) {
    const int32_t mjd = DigitsAt(line, 1, 5);
    const std::chrono::year_month_day day = DateOfMjd(mjd);
    const bool date_matches = static_cast<int>(day.year()) % 100 == DigitsAt(line, 7, 2) &&
                              static_cast<unsigned>(day.month()) == static_cast<unsigned>(DigitsAt(line, 10, 2)) &&
                              static_cast<unsigned>(day.day()) == static_cast<unsigned>(DigitsAt(line, 13, 2));
    const int32_t hour = DigitsAt(line, 16, 2), minute = DigitsAt(line, 19, 2), second = DigitsAt(line, 22, 2);
    const int32_t leap = DigitsAt(line, 28, 1);
    if (!date_matches || hour > 23 || minute > 59 || second > 59 || leap > 2) return false;
    if (!CaptureTimeCode(mjd, hour, minute, second, utc_position)) return false;
    State.LeapIndicator = static_cast<int16_t>(leap);
    return true;
}

}  // namespace

bool EndsActsLine() {
    const std::string& buffer = State.RxBuffer;
    if (State.LastReceived != '*' && State.LastReceived != '#') return false;
    return buffer.size() >= kForm.size() && HasForm(std::string_view(buffer).substr(buffer.size() - kForm.size()));
}

bool ActsMarkerHandling() {
    const char marker = State.LastReceived;
    if (marker == '*') ++State.StarMarkers;
    // A marker that waited in the port is not on time, and neither would its echo be: the service would
    // measure the wait as line delay.
    if (State.Backlog > kFreshBacklog) {
        State.TimeLine.clear();
        return false;
    }
    const bool takes = marker == '#' || State.StarMarkers > kStarsWithoutLoopBack;
    // Every fresh marker is echoed, as it arrives: the service measures the line from the echo. The one
    // that sets the clock is echoed right after the setting.
    const std::string echo(1, marker);
    if (!takes) platform::SerialWrite(echo);
    const size_t line_start = State.RxBuffer.size() - kForm.size();
    const bool captured = CaptureIfValid(State.RxBuffer.substr(line_start), line_start + kUtcColumn);
    if (takes) {
        if (captured) platform::SetClockTime(State.NewTime);
        platform::SerialWrite(echo);
        if (captured) return true;
    }
    // The line is spent: a later marker needs a line of its own.
    State.TimeLine.clear();
    return false;
}

}  // namespace sequence

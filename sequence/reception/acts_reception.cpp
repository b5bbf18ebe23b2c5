// NIST's Automated Computer Time Service (ACTS): its lines
// "JJJJJ YR-MO-DA HH:MM:SS TT L DUT1 msADV UTC(NIST) OTM", each checked
// whole, and its loop-back: every on-time marker is echoed, so that the
// service measures the line and advances its marker by the one-way delay,
// sending '#' for '*' from then on.
#include "acts_reception.h"

#include <string_view>

#include "line_timing.h"
#include "platform.h"

namespace sequence {
namespace {

// The form of a line up to and including its on-time marker, column by
// column: d a digit, s the sign of DUT1, m the marker; everything else stands
// as it is.
constexpr std::string_view kForm = "ddddd dd-dd-dd dd:dd:dd dd d s.d ddd.d UTC(NIST) m";
static_assert(kForm.size() == 50, "the marker stands in column 50");

// The line of the form, if every field is right: a two-digit year takes its
// century from the MJD, which must be the day of YR-MO-DA; the time within
// its ranges (23:59:60 only at the end of a month); L 0 to 2.
std::optional<TimeCode> ActsLine(const std::string& line) {
    const int32_t mjd = DigitsAt(line, 1, 5);
    if (!IsSettableDay(mjd)) return std::nullopt;
    const std::chrono::year_month_day day = DateOfMjd(mjd);
    const bool date_matches = static_cast<int>(day.year()) % 100 == DigitsAt(line, 7, 2) &&
                              static_cast<unsigned>(day.month()) == static_cast<unsigned>(DigitsAt(line, 10, 2)) &&
                              static_cast<unsigned>(day.day()) == static_cast<unsigned>(DigitsAt(line, 13, 2));
    const int32_t hour = DigitsAt(line, 16, 2), minute = DigitsAt(line, 19, 2), second = DigitsAt(line, 22, 2);
    const int32_t leap = DigitsAt(line, 28, 1);
    if (!date_matches || !IsTimeOfDay(mjd, hour, minute, second) || leap > 2) return std::nullopt;
    return TimeCode{kActs, mjd, hour, minute, second, static_cast<int16_t>(leap)};
}

// Whether RxBuffer ends in a line of the form, its marker just received.
bool EndsInTheForm(const std::string& buffer) {
    return buffer.size() >= kForm.size() && HasForm(std::string_view(buffer).substr(buffer.size() - kForm.size()), kForm);
}

}  // namespace

LineEnd ActsReception::Ends(const ReceivedBytes& bytes) const {
    if (!IsMarker(bytes.LastReceived)) return LineEnd::kNone;
    if (EndsInTheForm(bytes.RxBuffer)) return LineEnd::kItsForm;
    // A line of its length whose characters were damaged: its marker stands in its place.
    return EndsInALineOf(bytes.RxBuffer, kForm.size()) ? LineEnd::kItsLength : LineEnd::kNone;
}

std::optional<OnTimeMarker> ActsReception::Marker(const ReceivedBytes& bytes, MarkerCount& count, Loopback& loopback,
                                                  platform::SerialPort& port, double arrival) {
    const char received = bytes.LastReceived;
    // Whether earlier echoes swell this marker's advance, before its own echo counts.
    const bool after_late_echo = AdvanceSwollen(loopback);
    // A marker that waited in the port or came in a burst is not on time, and neither would its echo be:
    // the service would measure the wait as line delay.
    const bool fresh = IsFresh(bytes, arrival);
    // Every fresh marker is echoed as it arrives, before anything else, its line's digits damaged or not:
    // the service measures the line from the echoes, three in a row, and half of whatever delays one goes
    // into the marker's advance.
    if (fresh) EchoMarker(loopback, port, bytes, arrival);
    CountMarker(count, received);
    if (!fresh) return std::nullopt;
    const bool of_the_form = EndsInTheForm(bytes.RxBuffer);
    OnTimeMarker marker = MarkerArrivedAt(received, arrival);
    marker.service = kActs;
    marker.in_place = true;
    marker.after_late_echo = after_late_echo;
    if (of_the_form) marker.line = ActsLine(bytes.RxBuffer.substr(bytes.RxBuffer.size() - kForm.size()));
    // A '*' is advanced by a fixed 45 ms for an assumed line and leaves at that moment; the program reads it
    // one character later. A '#' is advanced by the measured round trip, characters included.
    marker.lateness = marker.marker == '*' ? kCharacterTime : 0.0;
    JudgeMarker(count, marker);
    return marker;
}

}  // namespace sequence

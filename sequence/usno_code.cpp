// The Naval Observatory's time code: a line "jjjjj nnn hhmmss UTC" half a
// second before the second it announces, then '*' at that second.
#include "usno_code.h"

#include "civil_date.h"
#include "line_timing.h"
#include "platform.h"

namespace sequence {
namespace {

using platform::Mid;

// "UTC" stands 17 characters after the first of the line's five-digit MJD.
constexpr size_t kLeastUtcPosition = 18;
// The service puts its '*' this long after the second it marks.
constexpr double kMarkerAfterSecond = 0.0017;
// "jjjjj nnn hhmmss UTC": the line's characters before its CR LF.
constexpr int kLineLength = 20;

bool ByteBeforeIs(const ReceivedBytes& bytes, int places, char c) {
    const std::optional<ArrivedByte> before = ByteBefore(bytes, places);
    return before && before->byte == c;
}

// Whether the '*' just received stands where the service's form puts it, on a line of its own right after
// a line of the service's length, whatever that line's characters.
bool StarInPlace(const ReceivedBytes& bytes) {
    if (!ByteBeforeIs(bytes, 1, '\n') || !ByteBeforeIs(bytes, 2, '\r') || !ByteBeforeIs(bytes, kLineLength + 3, '\n') ||
        !ByteBeforeIs(bytes, kLineLength + 4, '\r')) {
        return false;
    }
    for (int places = 3; places < kLineLength + 3; ++places) {
        if (ByteBeforeIs(bytes, places, '\r') || ByteBeforeIs(bytes, places, '\n')) return false;
    }
    return true;
}

// The line whose "UTC" stands at position, if it is whole and valid: every
// field is checked before any of it is used, its form "jjjjj nnn hhmmss UTC"
// included, and nnn must be the day of the year of the MJD's date.
std::optional<TimeCode> UsnoLineAt(const std::string& buffer, size_t position) {
    const int32_t mjd = DigitsAt(buffer, position - 17, 5);
    const int32_t day_of_year = DigitsAt(buffer, position - 11, 3);
    const int32_t hour = DigitsAt(buffer, position - 7, 2);
    const int32_t minute = DigitsAt(buffer, position - 5, 2);
    const int32_t second = DigitsAt(buffer, position - 3, 2);
    const bool blanks = Mid(buffer, position - 12, 1) == " " && Mid(buffer, position - 8, 1) == " " &&
                        Mid(buffer, position - 1, 1) == " ";
    if (!blanks || mjd < 0 || !IsSettableDay(mjd) || !IsTimeOfDay(mjd, hour, minute, second)) return std::nullopt;
    if (day_of_year != civil::DayOfYear(DateOfMjd(mjd))) return std::nullopt;
    return TimeCode{Service::kUsno, mjd, hour, minute, second, 0};
}

}  // namespace

std::optional<OnTimeMarker> UsnoMarker(const ReceivedBytes& bytes, UsnoCapture& capture, double arrival) {
    const bool star = bytes.LastReceived == '*';
    // While RxBuffer still begins with the captured text, its first "UTC" is the captured one: capturing it
    // again would give the same line.
    const std::string& buffer = bytes.RxBuffer;
    const bool captured_still = !capture.TimeLine.empty() && buffer.size() >= capture.TimeLine.size() &&
                                buffer.compare(0, capture.TimeLine.size(), capture.TimeLine) == 0;
    const size_t found = captured_still ? std::string::npos : buffer.find("UTC");
    const size_t position = found == std::string::npos ? 0 : found + 1;
    if (position >= kLeastUtcPosition) {
        capture.TimeLine = buffer;
        capture.CapturedLine = UsnoLineAt(buffer, position);
    }
    // The marker is acted on in the pass that reads it; one read in an earlier pass, one that waited in the
    // port, or one that came in a burst, is not on time. One after no capture may still stand in its place
    // after a line whose "UTC" was damaged.
    if (!star) return std::nullopt;
    const bool captured = !capture.TimeLine.empty();
    const bool in_place = StarInPlace(bytes);
    if (!captured && !in_place) return std::nullopt;
    if (!IsFresh(bytes, arrival)) {
        // The line it belongs to is spent: the next marker needs a line of its own.
        capture.TimeLine.clear();
        return std::nullopt;
    }
    OnTimeMarker marker = MarkerArrivedAt(bytes.LastReceived, arrival);
    marker.service = Service::kUsno;
    if (captured) marker.line = capture.CapturedLine;
    marker.in_place = in_place || marker.line;
    // The '*' begins to leave just after the second; the program reads it when its last bit is in.
    marker.lateness = kMarkerAfterSecond + kCharacterTime;
    marker.counts = true;
    capture.TimeLine.clear();
    return marker;
}

}  // namespace sequence

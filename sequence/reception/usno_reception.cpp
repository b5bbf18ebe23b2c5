// The Naval Observatory's time code: a line "jjjjj nnn hhmmss UTC" half a
// second before the second it announces, then '*' at that second.
#include "usno_reception.h"

#include <cstdint>
#include <string>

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
// The byte that completes a line's "UTC" is followed by its CR and its LF, and the byte after those is its
// second's '*' or no marker of it.
constexpr uint64_t kCaptureToMarker = 3;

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
    return TimeCode{kUsno, mjd, hour, minute, second, 0};
}

// The line whose "UTC" the byte just received completes, captured when that is RxBuffer's first "UTC" and
// it stands at kLeastUtcPosition or later: at that byte only, so that a line whose second is spent is never
// taken up again while RxBuffer still holds it.
void CaptureLine(const ReceivedBytes& bytes, UsnoCapture& capture) {
    const std::string& buffer = bytes.RxBuffer;
    const size_t found = buffer.find("UTC");
    if (found == std::string::npos || found + 3 != buffer.size() || found + 1 < kLeastUtcPosition) return;
    capture.TimeLine = buffer;
    capture.CapturedLine = UsnoLineAt(buffer, found + 1);
    capture.CaptureByte = bytes.BytesArrived;
}

// No '*' after this byte is the marker of the latest line's second. Only a whole line of the service's
// announced a second to tell of: another service's line that holds "UTC" (ACTS's "UTC(NIST)") is spent
// as well, but is no USNO second, and a call to that service would be told so every second.
void SpendSecond(UsnoCapture& capture, const char* why) {
    capture.CaptureByte = 0;
    if (capture.CapturedLine) platform::Trace(std::string("USNO second without a marker: ") + why);
}

}  // namespace

LineEnd UsnoReception::Ends(const ReceivedBytes&) const { return LineEnd::kAnyByte; }

bool UsnoReception::LineCaptured() const { return !capture_.TimeLine.empty(); }

void UsnoReception::ForgetLines() { capture_ = {}; }

std::optional<OnTimeMarker> UsnoReception::Marker(const ReceivedBytes& bytes, MarkerCount&, Loopback&,
                                                  platform::SerialPort&, double arrival) {
    const char received = bytes.LastReceived;
    if (capture_.HeldMarker) {
        // Noise read as '*' in the silence before the real one agrees with the chain as well as the real one
        // does: only the byte after a '*' tells which it was. Its own CR next, and it was the only one. When
        // that CR comes is no sign: an error-correcting modem may hold it for its next frame.
        const OnTimeMarker held = *capture_.HeldMarker;
        capture_.HeldMarker.reset();
        if (received == '\r' && bytes.BytesArrived == capture_.HeldByte + 1) return held;
        platform::Trace("USNO second without a marker: another byte than its line end right after its '*'");
    }
    CaptureLine(bytes, capture_);
    const bool captured = capture_.CaptureByte != 0;
    const uint64_t after_capture = bytes.BytesArrived - capture_.CaptureByte;
    if (received != '*') {
        // Between a line and its '*' stand only the line's own CR LF; any other byte there could as well be
        // the marker, mangled, as noise.
        const bool line_end =
            after_capture == 0 || (after_capture == 1 && received == '\r') || (after_capture == 2 && received == '\n');
        if (captured && !line_end) SpendSecond(capture_, "another byte between its line and its '*'");
        return std::nullopt;
    }
    if (captured && after_capture != kCaptureToMarker) {
        SpendSecond(capture_, "a '*' in its line's CR LF");
        return std::nullopt;
    }
    // One after no capture_ may still stand in its place after a line whose "UTC" was damaged.
    const bool in_place = StarInPlace(bytes);
    if (!captured && !in_place) return std::nullopt;
    // Whatever comes of this '*', the line it belongs to is spent: the next marker needs a line of its own.
    capture_.CaptureByte = 0;
    // The marker is acted on in the pass that reads it; one read in an earlier pass, one that waited in the
    // port, or one that came in a burst, is not on time.
    if (!IsFresh(bytes, arrival)) return std::nullopt;
    OnTimeMarker marker = MarkerArrivedAt(received, arrival);
    marker.service = kUsno;
    if (captured) marker.line = capture_.CapturedLine;
    marker.in_place = in_place || marker.line;
    // The '*' begins to leave just after the second; the program reads it when its last bit is in.
    marker.lateness = kMarkerAfterSecond + kCharacterTime;
    marker.counts = true;
    capture_.HeldMarker = marker;
    capture_.HeldByte = bytes.BytesArrived;
    return std::nullopt;
}

}  // namespace sequence

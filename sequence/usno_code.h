// The Naval Observatory's lines "jjjjj nnn hhmmss UTC", each followed by the
// on-time marker '*' at the second it announces.
#pragma once

#include <optional>

#include <string>

#include "time_code.h"

namespace sequence {

// The latest USNO line captured from RxBuffer, waiting for its marker.
struct UsnoCapture {
    std::string TimeLine;                  // RxBuffer as it was at the latest capture of a time-code line
    std::optional<TimeCode> CapturedLine;  // that line read, when it passed its checks
};

// Once for each byte received, read at arrival (monotonic seconds): captures
// the latest USNO line in bytes' RxBuffer into capture, and at a fresh '*' after a capture, or in
// its place after a line of the service's length, gives the marker with that
// line (nothing when the line failed its checks or was not captured).
// Nothing for any other byte, or for a marker that waited in the port or came
// in a burst.
std::optional<OnTimeMarker> UsnoMarker(const ReceivedBytes& bytes, UsnoCapture& capture, double arrival);

}  // namespace sequence

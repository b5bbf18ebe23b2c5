// The Naval Observatory's lines "jjjjj nnn hhmmss UTC", each followed by the
// on-time marker '*' at the second it announces.
#pragma once

#include <optional>

#include "time_code.h"

namespace sequence {

// Once for each byte received, read at arrival (monotonic seconds): captures
// the latest USNO line in RxBuffer, and at a fresh '*' after a capture, or in
// its place after a line of the service's length, gives the marker with that
// line (nothing when the line failed its checks or was not captured).
// Nothing for any other byte, or for a marker that waited in the port or came
// in a burst.
std::optional<OnTimeMarker> UsnoMarker(double arrival);

}  // namespace sequence

// NIST's Automated Computer Time Service (ACTS): lines
// "JJJJJ YR-MO-DA HH:MM:SS TT L DUT1 msADV UTC(NIST) OTM" that end in their
// own on-time marker, and the loop-back of those markers.
#pragma once

#include <optional>

#include "loopback.h"
#include "time_code.h"

namespace sequence {

// Whether the byte just received is the on-time marker of a line of the ACTS
// form, or of a line of its length whose characters were damaged.
bool EndsActsLine(const ReceivedBytes& bytes);

// Whether the byte just received is the on-time marker of a line of the ACTS
// form, whatever its fields say.
bool EndsActsForm(const ReceivedBytes& bytes);

// At such a marker, read at arrival (monotonic seconds): echoed at once when
// fresh (the service measures the line from the echoes), then its line
// checked; each '*' counted in count, each echo in loopback. Nothing for a
// marker that waited in the port or came in a burst.
std::optional<OnTimeMarker> ActsMarker(const ReceivedBytes& bytes, MarkerCount& count, Loopback& loopback,
                                       double arrival);

}  // namespace sequence

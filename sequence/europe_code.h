// The European telephone time code (PTB and the other European time
// institutes): a line of 78 characters a second with the local legal time,
// the UTC date and time, the MJD and the leap-second announcement, its
// on-time marker in column 77, then CR LF. The second begins as the CR ends.
#pragma once

#include <optional>
#include <string_view>

#include "loopback.h"
#include "time_code.h"

namespace sequence {

// Whether the byte just received is the marker of a line of the European form
// or the CR right after one, or the same of a line of its length whose
// characters were damaged but for its marker.
bool EndsEuropeLine(const ReceivedBytes& bytes);

// At such a marker, read at arrival (monotonic seconds): echoed at once when
// fresh (the service times the echoes, each one counted in loopback), and
// counted in count. At the CR after it: the on-time moment, with its line
// checked. Nothing at the marker, nor for a CR that waited in the port or came
// in a burst.
std::optional<OnTimeMarker> EuropeByte(const ReceivedBytes& bytes, MarkerCount& count, Loopback& loopback,
                                       double arrival);

// The line of the form (78 characters, marker included) read, if every field
// is right; nothing otherwise.
std::optional<TimeCode> EuropeLine(std::string_view line);

}  // namespace sequence

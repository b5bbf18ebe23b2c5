// The European telephone time code (PTB and the other European time
// institutes): a line of 78 characters a second with the local legal time,
// the UTC date and time, the MJD and the leap-second announcement, its
// on-time marker in column 77, then CR LF. The second begins as the CR ends.
#pragma once

#include <memory>
#include <optional>
#include <string_view>

#include "service_reception.h"

namespace sequence {

// The European code, in what the program tells: "PTB", whichever institute sends it.
inline constexpr Service kEurope{"PTB"};

// The reception of the European lines: each marker echoed as it arrives when
// fresh (the service times the echoes) and counted; the on-time moment at
// the CR after it, with its line checked. It keeps nothing of the call but
// the markers it counts and echoes.
class EuropeReception final : public CopiedAs<EuropeReception> {
public:
    // The marker of a line of the form or the CR right after one, or the
    // same of a line of its length whose characters were damaged but for its
    // marker.
    LineEnd Ends(const ReceivedBytes& bytes) const override;
    // Nothing at the marker, nor for a CR that waited in the port or came in
    // a burst.
    std::optional<OnTimeMarker> Marker(const ReceivedBytes& bytes, MarkerCount& count, Loopback& loopback,
                                       platform::SerialPort& port, double arrival) override;
};

// The line of the form (78 characters, marker included) read, if every field
// is right; nothing otherwise.
std::optional<TimeCode> EuropeLine(std::string_view line);

}  // namespace sequence

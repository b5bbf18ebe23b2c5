// NIST's Automated Computer Time Service (ACTS): lines
// "JJJJJ YR-MO-DA HH:MM:SS TT L DUT1 msADV UTC(NIST) OTM" that end in their
// own on-time marker, and the loop-back of those markers.
#pragma once

#include <memory>
#include <optional>

#include "service_reception.h"

namespace sequence {

// ACTS, in what the program tells: "NIST".
inline constexpr Service kActs{"NIST"};

// The reception of ACTS's lines: each read at its own marker, which is
// echoed at once when fresh (the service measures the line from the echoes),
// then its line checked. It keeps nothing of the call but the markers it
// counts and echoes.
class ActsReception final : public CopiedAs<ActsReception> {
public:
    // A marker of a line of the form, whatever its fields say, or of a line
    // of its length whose characters were damaged.
    LineEnd Ends(const ReceivedBytes& bytes) const override;
    std::optional<OnTimeMarker> Marker(const ReceivedBytes& bytes, MarkerCount& count, Loopback& loopback,
                                       platform::SerialPort& port, double arrival) override;
};

}  // namespace sequence

// The reception of one time service's lines, as the call loop goes through
// the table of them (service_table.h): which bytes end its lines, their
// markers as its rules read them, and what it keeps of the call meanwhile.
#pragma once

#include <memory>
#include <optional>

#include "loopback.h"
#include "marker_count.h"
#include "time_code.h"

namespace sequence {

// How the byte just received ends one of a service's lines, weakest first.
// The call loop hands the byte to the service of the strongest, of those as
// strong the first in its table: a line of one service's whole form is that
// service's even where a damaged line of another's length would end, and
// only a line of no service's form is read by its length.
enum class LineEnd {
    kNone,       // not one of its lines'
    kAnyByte,    // the service follows every byte: it reads whatever no other service's line ends in
    kItsLength,  // a line of its length whose characters were damaged, the marker in its place
    kItsForm,    // a line of its whole form
};

// One time service's reception of a call, its state of the call its own.
class ServiceReception {
public:
    virtual ~ServiceReception() = default;

    // A copy, state and all, for a run that is copied.
    virtual std::unique_ptr<ServiceReception> Clone() const = 0;

    // How the byte just received, bytes' LastReceived, ends one of its lines.
    virtual LineEnd Ends(const ReceivedBytes& bytes) const = 0;

    // Once for each byte the call loop hands it, read at arrival (monotonic
    // seconds): the on-time marker that byte gives, where it stands, and
    // whether it counts, or nothing; a marker that waited in the port or came
    // in a burst is not on time. A service that echoes its markers counts
    // them in count and writes its echoes to port, noting them in loopback,
    // shared by all of them.
    virtual std::optional<OnTimeMarker> Marker(const ReceivedBytes& bytes, MarkerCount& count, Loopback& loopback,
                                               platform::SerialPort& port, double arrival) = 0;

    // Whether it has captured a line of the call, whatever the line said. A
    // service that reads each line whole at its marker captures none.
    virtual bool LineCaptured() const { return false; }

    // Forgets the lines it holds: what it read belongs to a moment long past.
    virtual void ForgetLines() {}
};

// A service's reception that is copied as what it is, Kind.
template <class Kind>
class CopiedAs : public ServiceReception {
public:
    std::unique_ptr<ServiceReception> Clone() const final {
        return std::make_unique<Kind>(static_cast<const Kind&>(*this));
    }
};

}  // namespace sequence

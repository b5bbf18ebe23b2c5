// The Naval Observatory's lines "jjjjj nnn hhmmss UTC", each followed by the
// on-time marker '*' at the second it announces.
#pragma once

#include <cstdint>
#include <memory>
#include <optional>
#include <string>

#include "service_reception.h"

namespace sequence {

// The Naval Observatory, in what the program tells: "USNO".
inline constexpr Service kUsno{"USNO"};

// The latest USNO line captured from RxBuffer, and its second's marker.
struct UsnoCapture {
    std::string TimeLine;                  // RxBuffer as it was at the latest capture of a time-code line
    std::optional<TimeCode> CapturedLine;  // that line read, when it passed its checks
    uint64_t CaptureByte = 0;              // the call's byte (BytesArrived) that completed its "UTC";
                                           // 0 once its second is spent
    std::optional<OnTimeMarker> HeldMarker;  // a '*' that may be its second's marker, stamped at its arrival,
                                             // until the byte after it shows whether it was
    uint64_t HeldByte = 0;                 // the call's byte (BytesArrived) that the held '*' was
};

// The reception of the USNO lines. Its line is captured at whichever byte
// completes it and its second is spent by any byte out of place, so it
// follows every byte that no other service's line ends in (LineEnd::kAnyByte).
class UsnoReception final : public CopiedAs<UsnoReception> {
public:
    LineEnd Ends(const ReceivedBytes& bytes) const override;
    // Captures the latest USNO line in bytes' RxBuffer, and gives its
    // second's marker, a fresh '*' that is the only byte between the line's
    // CR LF and itself, once its own CR is the next byte (the marker still
    // stamped at the '*'). A '*' in its place after a line of the service's
    // length gives its marker the same way, without a line when its line was
    // not captured or failed its checks. A second gives nothing, and its line
    // is spent, when any other byte comes between its line and the '*', when
    // the '*' waited in the port or came in a burst, or when anything but its
    // CR follows it; the trace says which. Nothing for any other byte.
    std::optional<OnTimeMarker> Marker(const ReceivedBytes& bytes, MarkerCount& count, Loopback& loopback,
                                       platform::SerialPort& port, double arrival) override;
    bool LineCaptured() const override;
    void ForgetLines() override;

private:
    UsnoCapture capture_;
};

}  // namespace sequence

// The program's echoes of the on-time markers, and how late each left. A
// service that measures the line from them (ACTS, the European code) takes
// half the mean of its last three round trips as its advance: an echo that
// leaves late swells the advance of the next three lines, and their markers
// come early by a sixth of its lateness each. Early markers are the ones the
// estimate would take as least delayed, so those are marked.
#pragma once

#include <cstdint>

#include "platform.h"
#include "time_code.h"

namespace sequence {

// An echo this much later than the marker's arrival at the line's pace
// (seconds: the marker read late, or the write slow) swells the advance of
// the next lines by more than the estimate may be off.
inline constexpr double kLateEcho = 0.0005;

// The echoes a service averages: a late one swells its advance until this
// many more have come back.
inline constexpr int kEchoesAveraged = 3;

// The echoes of a call.
struct Loopback {
    bool timing = false;         // the latest echo waits for the byte after its marker to tell its lateness
    uint64_t echoed_byte = 0;    // which of the call's bytes its marker was (ReceivedBytes::BytesArrived)
    double echoed_arrival = 0;   // monotonic seconds when its marker was read
    double write_took = 0;       // seconds from that arrival to its write's return
    int prompt_echoes_due = 0;   // echoes still to leave on time before the service's advance is free of a late one
};

// Whether markers arriving now came while a late echo may still swell the
// service's advance: they may be early, and are not to be taken as least
// delayed.
bool AdvanceSwollen(const Loopback& loopback);

// Writes the loop-back echo of the marker just received at arrival
// (monotonic seconds) to port, before anything else is done with it, and traces its
// delay from the arrival to the write's return ("echo after S s"). Its
// lateness is told by the next byte (EchoTimed).
void EchoMarker(Loopback& loopback, platform::SerialPort& port, const ReceivedBytes& bytes, double arrival);

// At each byte of the call, read at arrival: the first byte after an echoed
// marker tells how late that marker was read (it should come one character
// time after it: whatever is missing of that, the marker waited), and with the
// write's time whether the echo was late; a late one is traced.
void EchoTimed(Loopback& loopback, const ReceivedBytes& bytes, double arrival);

}  // namespace sequence

// The echoes of the on-time markers and their lateness.
#include "loopback.h"

#include <algorithm>
#include <cstdio>
#include <string>

#include "line_timing.h"
#include "platform.h"

namespace sequence {

bool AdvanceSwollen(const Loopback& loopback) { return loopback.prompt_echoes_due > 0; }

void EchoMarker(Loopback& loopback, platform::SerialPort& port, const ReceivedBytes& bytes, double arrival) {
    port.Write(std::string(1, bytes.LastReceived));
    const double delay = platform::MonotonicSeconds() - arrival;
    char text[48];
    std::snprintf(text, sizeof text, "echo after %.6f s", delay);
    platform::Trace(text);
    loopback.timing = true;
    loopback.echoed_byte = bytes.BytesArrived;
    loopback.echoed_arrival = arrival;
    loopback.write_took = delay;
}

void EchoTimed(Loopback& loopback, const ReceivedBytes& bytes, double arrival) {
    if (!loopback.timing || bytes.BytesArrived == loopback.echoed_byte) return;
    loopback.timing = false;
    // The byte after the marker follows it one character time later on the line, unless the far end paused
    // between them: read sooner than that after the marker, it shows how long the marker had waited.
    const bool next_byte = bytes.BytesArrived == loopback.echoed_byte + 1;
    const double waited = next_byte ? std::max(0.0, kCharacterTime - (arrival - loopback.echoed_arrival)) : 0.0;
    const double lateness = waited + loopback.write_took;
    if (lateness <= kLateEcho) {
        loopback.prompt_echoes_due = std::max(0, loopback.prompt_echoes_due - 1);
        return;
    }
    loopback.prompt_echoes_due = kEchoesAveraged;
    char text[128];
    std::snprintf(text, sizeof text, "late echo: marker read %.6f s late, written in %.6f s: the next %d markers may "
                  "come early", waited, loopback.write_took, kEchoesAveraged);
    platform::Trace(text);
}

}  // namespace sequence

// The settings of a run, each read once, where the run first needs it: the
// port and the modem from KX.CNF, the numbers dialled, the fixed delay
// correction, when a call is needed, the markers a call takes and who keeps
// the clock, and where the result is kept.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "platform.h"

namespace sequence {

struct Settings {
    std::vector<std::string> DialStrings;  // the numbers tried in turn, at most four: VEREVO_DIAL's, or the build's
    std::string DialString;         // what follows "ATDT" in this call: one of DialStrings
    double Delay = 0;               // VEREVO_DELAY: seconds added to each offset, either sign
    std::string PortLine;           // the port item of KX.CNF; its last character is the port digit
    platform::SerialSettings PortSettings;  // what the port opens with: PortLine's port, the program's line
    std::string ModemInit;          // the modem initialisation string as read
    float PauseLength = 0;          // seconds that each tilde of ModemInit pauses
    // Who keeps the clock, as VEREVO_CLOCK chose: asked of the platform once, before the call, and
    // never in a query, which leaves the clock to whoever keeps it.
    platform::ClockKeeper Keeper = platform::ClockKeeper::kProgram;
    bool CallOnlyUnsynchronised = false;  // VEREVO_WHEN=unsynchronised: no call while the kernel keeps the
                                          // clock's maximum error under MaximumError
    double MaximumError = 5;              // VEREVO_MAXERROR: seconds, above 0 and at most 16
    std::string StateDirectory;           // VEREVO_STATE: where the last call and the last check are kept;
                                          // empty: nowhere
};

// CallOnlyUnsynchronised from VEREVO_WHEN ("always", the default, or
// "unsynchronised") and MaximumError from VEREVO_MAXERROR (seconds above 0
// and at most 16, by default 5); any other value of either is a fault.
void CallNeedLookup(Settings& settings);

// The on-time markers a call takes: VEREVO_SAMPLES, 1 to 99, by default 8;
// any other value is a fault.
int16_t SamplesLookup();

}  // namespace sequence

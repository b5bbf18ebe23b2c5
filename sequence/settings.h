// The settings of a run, read once at its start: the port and the modem from
// KX.CNF, the numbers dialled and the fixed delay correction.
#pragma once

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
};

}  // namespace sequence

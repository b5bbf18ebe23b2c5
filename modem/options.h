// The emulator's command line: where it links its pseudo-terminal, what the
// modem and the service behind it do, and how long it runs.
#pragma once

#include <cstdint>
#include <optional>
#include <string>

#include "hayes_modem.h"

namespace modem {

struct EmulatorOptions {
    std::string link;                    // the path at which the pseudo-terminal is linked
    std::string log;                     // the log file; none when empty
    ModemOptions modem;                  // the clock relation in it is set at the start, not here
    bool stay = false;                   // keep running after the port is closed
    double lifetime = 120.0;             // seconds, from the start
    std::optional<int64_t> utc;          // --utc: the service's UTC at the start, seconds since 1970
    bool seeded = false;                 // --seed given
    bool realtime = false;               // --realtime: run at a real-time priority, as a far end apart
};

// The options of argv. Prints the usage and ends the program (status 2) when
// they are wrong, and prints the help or the version and ends it (status 0) at
// --help (-h) or --version (-V).
EmulatorOptions ParseOptions(int argc, char** argv);

}  // namespace modem

// One run of the emulator: the modem on a new pseudo-terminal linked where
// the options say, from the start until the computer closes the port (or,
// with --stay, until the lifetime is over or a signal ends it).
#pragma once

#include "options.h"

namespace modem {

// The exit status: 0 after a run, 1 when there is no pseudo-terminal or no link to it.
int RunEmulator(EmulatorOptions options);

}  // namespace modem

// What the rest of the POSIX back end asks of the signals: their handlers
// set up at the start, and the descriptor that wakes a wait when one comes.
#pragma once

namespace platform::posix {

// Handles Ctrl+Break, the terminating signals, the stop and the resume from
// now on.
void StartSignals();

// Readable when a signal has been taken; -1 before StartSignals.
int SignalDescriptor();

}  // namespace platform::posix

// Pieces of the POSIX back end that its files share.
#pragma once

#include <limits>
#include <memory>
#include <string>

#include "portable/wall_clock.h"

namespace platform::posix {

// The device of COM1 or COM2: VEREVO_COM1 or VEREVO_COM2, by default
// /dev/ttyS0 or /dev/ttyS1.
std::string PortDevice(int number);

// Descriptors that a wait watches; -1 when there is none to watch.
int KeyboardDescriptor();
int SerialDescriptor();
int SignalDescriptor();

// When a lone Escape byte that waits in the keyboard becomes the Escape key,
// unless the rest of a key sequence arrives first; infinity when none waits.
double KeyDecisionDeadline();

// The clock for the rest of the run; with nullptr, the next use makes it
// afresh from VEREVO_CLOCK (as every run starts).
void UseClock(std::unique_ptr<WallClock> clock);

// Opens VEREVO_TRACE for the run; one that cannot be had is said on
// standard error, and the run goes on without a trace.
void OpenTrace();

// Terminal and signal set-up at start, undone at the end.
void StartKeyboard();
void RestoreKeyboard();
void StartSignals();
void CloseSerialIfOpen();

// The POSIX file name for a DOS-style path such as C:\ETC\KX\KX.CNF: a
// backslash separates, a drive prefix names the root, and each component is
// matched regardless of letter case (an exact match wins).
std::string ResolveDosPath(const std::string& path);

// "call: reason" for the errno value.
std::string SystemReason(const std::string& call, int error);

}  // namespace platform::posix

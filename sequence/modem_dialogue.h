// The conversation with the Hayes modem: initialisation, the dial command,
// the call loop, the hang-up and the call's duration.
#pragma once

#include <optional>

namespace sequence {

// The call: the port opened, the modem initialised, the service dialled, its
// markers taken and the clock set, the hang-up and the call's duration.
void ModemDialogue();

// The start of every call, and all that verevo --check does: the port opened
// (and its lock taken), the initialisation string sent, and the modem's "OK"
// awaited. Escape meanwhile ends the program ("Call cancelled").
void OpenAndInitialise();

// How the call loop ended: the call has its markers, the user cancelled it, or the modem reported a failure.
enum class CallOutcome { kClockSet, kCancelled, kFailed };

// The call loop's steps for one received byte, callable one at a time by a
// caller that feeds the line itself and looks at the run state in between.
//
// Appends the next received byte to RxBuffer; false when none waits, and then
// the program waits for the next byte, key or tick.
bool ReceiveStep();
// What the receive step does with a byte it has read, backlog bytes still
// unread behind it: appends it to RxBuffer.
void Received(char byte, int backlog);
// What the call loop does with the byte that ReceiveStep just appended: the
// time code's handling, then a modem's failure result or the end of a line;
// the call loop's outcome once it has one.
std::optional<CallOutcome> CallByteHandling();

}  // namespace sequence

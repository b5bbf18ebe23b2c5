// Calls between the portable platform files, and the resets that the
// simulated machine makes; never included outside platform/.
#pragma once

#include <string>

namespace platform::internal {

// A line end on the console unless it stands at the start of a line.
void EndConsoleLine();

// The journal's priorities of the lines on standard error (those of syslog).
enum class Priority { kFault = 3, kWarning = 4, kResult = 6 };
// One line on standard error as it is (its "verevo: " included), with its
// priority when standard error is the journal.
void StandardErrorLine(Priority priority, const std::string& line);

// Forget all state of a run, so that a simulated machine starts afresh.
void ResetConsole();
void ResetProcess();

// Closes every open file: the end of the program, and a fresh simulated machine.
void CloseAllFiles();

// Throws away what waits in every open serial port: after a resume.
void DiscardSerialInput();

// Closes every open serial port and lets every port's lock go: the end of the program.
void ReleaseSerialPorts();

// After the process was stopped and resumed: lets the back end set up again
// and notes it for WasSuspended. False when it was not.
bool AbsorbResume();

// The monotonic time at which the next tick falls due; infinity when unarmed.
double NextTickDue();

}  // namespace platform::internal

// Calls between the portable platform files, and the resets that the
// simulated machine makes; never included outside platform/.
#pragma once

namespace platform::internal {

// A line end on the console unless it stands at the start of a line.
void EndConsoleLine();

// Forget all state of a run, so that a simulated machine starts afresh.
void ResetConsole();
void ResetProcess();

// Closes every open file: the end of the program, and a fresh simulated machine.
void CloseAllFiles();

// After the process was stopped and resumed: lets the back end set up again
// and notes it for WasSuspended. False when it was not.
bool AbsorbResume();

// The monotonic time at which the next tick falls due; infinity when unarmed.
double NextTickDue();

}  // namespace platform::internal

// The trace file of a run, opened at the start.
#pragma once

namespace platform::posix {

// Opens VEREVO_TRACE for the run; one that cannot be had is said on
// standard error, and the run goes on without a trace.
void OpenTrace();

}  // namespace platform::posix

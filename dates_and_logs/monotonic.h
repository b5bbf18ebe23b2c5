// The clock that stamps the program's trace and the emulator's log: seconds
// on the machine's monotonic clock (CLOCK_MONOTONIC), which neither midnight
// nor a setting of the wall clock moves, and which every process on the
// machine reads alike, so that the two logs can be laid side by side.
#pragma once

namespace logs {

double MonotonicSeconds();

}  // namespace logs

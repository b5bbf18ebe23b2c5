// The monotonic clock of the trace and the log.
#include "monotonic.h"

#include <chrono>

namespace logs {

// steady_clock is CLOCK_MONOTONIC on Linux, with its epoch: the same reading in every process.
double MonotonicSeconds() {
    return std::chrono::duration<double>(std::chrono::steady_clock::now().time_since_epoch()).count();
}

}  // namespace logs

// The simulated machine's kernel clock status: the maximum error a test gives
// it, or unsynchronised, as a machine without a time daemon is.
#include "platform.h"
#include "simulated/machine.h"

namespace platform {

namespace simulated {

void SetClockMaximumError(std::optional<double> seconds) { machine.clock_maximum_error = seconds; }

}  // namespace simulated

std::optional<double> ClockMaximumError() { return simulated::machine.clock_maximum_error; }

}  // namespace platform

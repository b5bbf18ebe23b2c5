// The feed of a time daemon that keeps the clock, as the back end has it.
#include "portable/backend.h"
#include "platform.h"

namespace platform {

ClockKeeper OpenClockKeeper() { return backend::OpenClockKeeper(); }

void HandDaemonSample(double reading, double offset, int leap) { backend::HandDaemonSample(reading, offset, leap); }

std::vector<double> HandedDaemonOffsets() { return backend::HandedDaemonOffsets(); }

}  // namespace platform

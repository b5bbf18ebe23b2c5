// Linked whole into the test programs that use the POSIX back end in-process:
// before main, the program gives up the capability to set the machine's clock.
#include "clock_capability.h"

namespace {

const bool kClockCapabilityDropped = (testing_support::DropClockCapability(), true);

}  // namespace

// A source of each test program that runs the POSIX back end in-process
// (runs_the_posix_back_end in tests/CMakeLists.txt): before main, the program
// gives up the capability to set the machine's clock.
#include "clock_capability.h"

namespace {

const bool kClockCapabilityDropped = (testing_support::DropClockCapability(), true);

}  // namespace

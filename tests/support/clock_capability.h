// The capability to set the machine's clock, given up by every test program
// and by everything the tests start, so that not even a mistake of a test
// can move the clock of the machine it runs on (CI runs as root).
#pragma once

namespace testing_support {

// Drops CAP_SYS_TIME from the calling process for good: from its bounding
// set (so that no program it executes can regain it, file capabilities
// included) and from its effective, permitted and inheritable sets. A
// process that never had it (a user other than root) has nothing to drop.
void DropClockCapability();

}  // namespace testing_support

// The platform tests' own main: every clock they use is the private one.
#include <stdlib.h>

#include <gtest/gtest.h>

int main(int argc, char** argv) {
    // Never the machine's clock: every clock use here is the private one.
    setenv("VEREVO_CLOCK", "virtual", 1);
    setenv("VEREVO_CLOCK_START", "07-04-1993 12:00:00", 1);
    // Local time of a zone of the tests' own, not of whatever zone the machine is in.
    setenv("TZ", "UTC0", 1);
    ::testing::InitGoogleTest(&argc, argv);
    return RUN_ALL_TESTS();
}

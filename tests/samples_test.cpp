// The markers a call takes (VEREVO_SAMPLES), on the simulated machine.
#include <gtest/gtest.h>

#include <cstdio>

#include "simulated_run.h"

namespace {

using namespace testing_support;

// The USNO line of 17:05:07 UTC on 15 January 1993 and the seconds after it.
std::string UsnoLine(int second_after) {
    char text[48];
    std::snprintf(text, sizeof text, "49002 015 1705%02d UTC\r\n", 7 + second_after);
    return text;
}

// Fewer markers than the call wants, and then silence: the step comes at the last marker's deadline, 45
// seconds after the start, without waiting for a byte that never comes.
TEST(Samples, ASilentLineAfterSomeMarkersStepsAtTheDeadline) {
    sim::Reset("01-15-1993", "12:00:00");
    Configure();
    ModemAnswersOk();
    sim::PeerReply("ATDT", "\r\nCONNECT 1200\r\n", 1.0);
    for (int i = 0; i < 7; ++i) {
        sim::PeerSend(4.5 + i, UsnoLine(i));
        sim::PeerSend(5.0 + i, "*\r\n");
    }
    sim::PeerReply("ATH\r", "\r\nOK\r\n");
    EXPECT_EQ(sequence::Main(true), 0) << sim::Console();
    ASSERT_FALSE(sim::ClockSettings().empty());
    EXPECT_NEAR(sim::ClockSettings()[0].at, sequence::kRunLimit - 5.0, 1e-3);
    EXPECT_NE(sim::Console().find("The clock was stepped by"), std::string::npos) << sim::Console();
}

}  // namespace

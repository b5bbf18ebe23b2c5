// The step of the clock at the end of a call, on the simulated machine: one
// write, whatever the clock read and however long the program took between
// its reading and the step.
#include <gtest/gtest.h>

#include <cstdio>
#include <string>

#include "simulated_run.h"

namespace {

using namespace testing_support;

// USNO's service from CONNECT on: a line "49003 016 hhmmss UTC" half a second
// before each second and the '*' at it, from utc_start (seconds of the UTC
// day 01-16-1993, MJD 49003) on, the first marker at 6.9 s.
void UsnoFrom(int utc_start, int seconds_of_code) {
    sim::PeerSend(5.0, "\r\nCONNECT 1200\r\n");
    for (int i = 0; i < seconds_of_code; ++i) {
        const int second = utc_start + i;
        char line[40];
        std::snprintf(line, sizeof line, "49003 016 %02d%02d%02d UTC\r\n", second / 3600, second / 60 % 60, second % 60);
        sim::PeerSend(6.4 + i, line);
        sim::PeerSend(6.9 + i, "*\r\n");
    }
    sim::PeerReply("ATH\r", "\r\nOK\r\n");
}

// The program reads USNO's '*' 10.03 ms after its second (the service's 1.7 ms and a character time).
constexpr double kUsnoLateness = 0.0017 + 10 / 1200.0;

// The clock reads the evening of 01-15-1993 (EST) all through the call, while
// the service's time is already past local midnight; the program stalls for
// 0.2 s at each trace line it writes between its readings and the step. The
// one step lands on the new day, at the service's time of the moment it is
// made.
TEST(ClockStep, AcrossMidnightWithAStallIsOneWriteOnTheRightDay) {
    sim::Reset("01-15-1993", "23:59:30");
    Configure("COM1\r\nMI ATZ|\r\nTL 0\r\n", "EST5EDT");
    ModemAnswersOk();
    UsnoFrom(5 * 3600, 14);  // 05:00:00 UTC, 00:00:00 EST on 01-16-1993
    sim::StallAtTrace("offset", 0.2);
    const RunResult run = RunProgram();
    ASSERT_EQ(run.status, 0) << run.console;

    const auto settings = sim::ClockSettings();
    ASSERT_EQ(settings.size(), 1u) << run.console;
    const double last_marker = 6.9 + static_cast<int>(settings[0].at - 6.9);
    EXPECT_GE(settings[0].at - last_marker, 0.2) << "no stall came between the reading and the step";
    EXPECT_EQ(settings[0].date, "01-16-1993");
    // Local midnight was the first marker's second.
    const double service = settings[0].at - 6.9 + kUsnoLateness;
    EXPECT_EQ(settings[0].time.substr(0, 6), "00:00:") << settings[0].time;
    EXPECT_NEAR(std::stod(settings[0].time.substr(6)), service, 0.011) << settings[0].time;
    EXPECT_NE(run.console.find("The current date is: 01-16-1993        The OLD date was: 01-15-1993\n"),
              std::string::npos)
        << run.console;
}

}  // namespace

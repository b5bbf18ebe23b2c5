// The step of the clock at the end of a call, on the simulated machine: one
// write, whatever the clock read and however long the program took between
// its reading and the step.
#include <gtest/gtest.h>

#include <cstdio>
#include <string>

#include "simulated_run.h"

namespace {

using namespace testing_support;

// USNO's service from CONNECT on: a line "jjjjj nnn hhmmss UTC" half a second
// before each second and the '*' at it, from utc_start (seconds of the UTC
// day) on, the first marker at 6.9 s. The day is 01-16-1993 (MJD 49003, day
// 16 of its year) unless another is given.
void UsnoFrom(int utc_start, int seconds_of_code, const char* day = "49003 016") {
    sim::PeerSend(5.0, "\r\nCONNECT 1200\r\n");
    for (int i = 0; i < seconds_of_code; ++i) {
        const int second = utc_start + i;
        char line[40];
        std::snprintf(line, sizeof line, "%s %02d%02d%02d UTC\r\n", day, second / 3600, second / 60 % 60, second % 60);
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

struct StartCase {
    const char* name;
    const char* date;  // the clock's at the start, 12:00:00
    const char* report;  // the daylight-saving report's line
};

class AnyClock : public ::testing::TestWithParam<StartCase> {};

// Whatever the clock reads at the start, the call sets it to the service's
// time, and the report's old values are what it read. The service's date, a
// day of July, decides daylight saving: EDT, four hours behind UTC.
TEST_P(AnyClock, IsSetToTheServicesTime) {
    const StartCase& c = GetParam();
    sim::Reset(c.date, "12:00:00");
    Configure("COM1\r\nMI ATZ|\r\nTL 0\r\n", "EST5EDT");
    ModemAnswersOk();
    UsnoFrom(16 * 3600, 14, "49172 185");  // 16:00:00 UTC on 07-04-1993, 12:00:00 EDT
    const RunResult run = RunProgram();
    ASSERT_EQ(run.status, 0) << run.console;
    EXPECT_NE(run.console.find("Daylight Savings Time is " + std::string(c.report) + "\n"), std::string::npos)
        << run.console;
    const auto settings = sim::ClockSettings();
    ASSERT_EQ(settings.size(), 1u) << run.console;
    EXPECT_EQ(settings[0].date, "07-04-1993");
    EXPECT_EQ(settings[0].time.substr(0, 6), "12:00:") << settings[0].time;
    EXPECT_NEAR(std::stod(settings[0].time.substr(6)), settings[0].at - 6.9 + kUsnoLateness, 0.011);
    EXPECT_NE(run.console.find("The current date is: 07-04-1993        The OLD date was: " + std::string(c.date)),
              std::string::npos)
        << run.console;
    EXPECT_NE(run.console.find("The OLD time was: 12:00:"), std::string::npos) << run.console;
}

const StartCase kStartCases[] = {
    {"At1970", "01-01-1970", "not known: the clock reads 01-01-1970."},
    {"At1975", "06-15-1975", "not known: the clock reads 06-15-1975."},
    {"At2048", "07-04-2048", "not known: the clock reads 07-04-2048."},
    {"At2100", "01-01-2100", "not known: the clock reads 01-01-2100."},
    // A clock in winter that the calendar counts: the service's July still decides.
    {"InJanuary", "01-15-1993", "NOT in effect."},
};

INSTANTIATE_TEST_SUITE_P(Starts, AnyClock, ::testing::ValuesIn(kStartCases),
                         [](const auto& param_info) { return std::string(param_info.param.name); });

}  // namespace

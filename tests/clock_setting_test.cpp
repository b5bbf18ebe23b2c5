// The step of the clock at the end of a call, on the simulated machine: one
// write, whatever the clock read and however long the program took between
// its reading and the step; and the whole call's report around it.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdio>
#include <string>
#include <vector>

#include "known_days.h"
#include "samples.h"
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

// Just after New York's change to daylight time (07:00 UTC on 14 March 2027), the service's first line an
// hour off (06:05:00, as one bit of its hour digit would make it): no single line decides an hour, and the
// clock, started right, moves by no hour.
TEST(ClockStep, AFirstLineAnHourOffAfterAChangeOfSeasonSetsNoHourWrong) {
    sim::Reset("03-14-2027", "03:04:54");
    Configure("COM1\r\nMI ATZ|\r\nTL 0\r\n", "America/New_York");
    sim::SetEnvironment("VEREVO_SAMPLES", "3");
    ModemAnswersOk();
    sim::PeerSend(5.0, "\r\nCONNECT 1200\r\n");
    for (int second = 0; second < 10; ++second) {
        char line[40];
        std::snprintf(line, sizeof line, "61478 073 %02d05%02d UTC\r\n", second == 0 ? 6 : 7, second);
        sim::PeerSend(6.4 + second, line);
        sim::PeerSend(6.9 + second, "*\r\n");
    }
    sim::PeerReply("ATH\r", "\r\nOK\r\n");
    const RunResult run = RunProgram();
    ASSERT_EQ(run.status, 0) << run.console;
    const auto settings = sim::ClockSettings();
    ASSERT_EQ(settings.size(), 1u) << run.console;
    EXPECT_EQ(settings[0].date, "03-14-2027");
    EXPECT_EQ(settings[0].time.substr(0, 6), "03:05:") << settings[0].time;
    EXPECT_NE(run.console.find("Daylight Savings Time is in effect."), std::string::npos) << run.console;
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
    {"At1970", "01-01-1970", "NOT in effect."},
    {"At1975", "06-15-1975", "in effect."},
    {"At2048", "07-04-2048", "in effect."},
    {"At2100", "01-01-2100", "NOT in effect."},
    // A clock in winter that the calendar counts: the service's July still decides.
    {"InJanuary", "01-15-1993", "NOT in effect."},
};

INSTANTIATE_TEST_SUITE_P(Starts, AnyClock, ::testing::ValuesIn(kStartCases),
                         [](const auto& param_info) { return std::string(param_info.param.name); });

const std::string kDial = "ATDT" VEREVO_DIAL_STRING "\r";

// A USNO line of the UTC day mjd, its day of the year that of the MJD.
std::string UsnoLine(int mjd, const char* hhmmss) {
    char text[64];
    std::snprintf(text, sizeof text, "%05d %03d %s UTC\r\n", mjd, KnownDayOf(mjd).day_of_year, hhmmss);
    return text;
}


// The service on the line: CONNECT, then a line announcing each second and
// the marker exactly at it.
void Service(int mjd, int hour, int minute, int second, int seconds_of_code) {
    sim::PeerSend(5.0, "\r\nCONNECT 1200\r\n");
    for (int i = 0; i < seconds_of_code; ++i) {
        const int total = hour * 3600 + minute * 60 + second + i;
        char hhmmss[16];
        std::snprintf(hhmmss, sizeof hhmmss, "%02d%02d%02d", total / 3600 % 24, total / 60 % 60, total % 60);
        sim::PeerSend(6.0 + i, UsnoLine(mjd, hhmmss));
        sim::PeerSend(6.9 + i, "*\r\n");
    }
    sim::PeerReply("ATH\r", "\r\nOK\r\n");
}

// The whole call: ten seconds of code, the first two markers to start the chain and eight to be taken; the
// clock is stepped once, at the last, by their estimate, and the old values are the clock's just before.
TEST(WholeCall, SetsTheClockAndReportsInOrder) {
    sim::Reset("01-15-1993", "11:58:30");
    Configure("COM1\r\nMI ATZ|\r\nTL 500\r\n", "EST5EDT");
    ModemAnswersOk();
    Service(49002, 17, 5, 7, 10);
    const RunResult run = RunProgram();
    EXPECT_EQ(run.status, 0);
    // The clock read 11:58:36.9 at the first marker, which announced 17:05:07 UTC, 12:05:07 EST.
    EXPECT_EQ(BeforeDuration(run.console), std::string(kClear) + kBanner +
                               "Daylight Savings Time is NOT in effect.\n\n"
                               "Initializing Modem  ... ATZ   \n\nOK\n\n"
                               "Dialing the Naval Observatory in Washington, D.C., please wait...\n\n"
                               "Press Escape to Cancel\n"
                               "\n"
                               "The current time is: 12:05:16          The OLD time was: 11:58:46\n"
                               "The current date is: 01-15-1993        The OLD date was: 01-15-1993\n"
                               "The clock was stepped by +390.110 seconds, from 8 agreeing markers.\n"
                               "\n");
    // Dialled at 1.21 s, the last marker at 15.9 s, two pauses of 1.2 s, OK for ATH after 0.01 s.
    EXPECT_NEAR(CallDuration(run.console), 17.1, 1e-4);
    const auto settings = sim::ClockSettings();
    ASSERT_EQ(settings.size(), 1u);
    EXPECT_NEAR(settings[0].at, 15.9, 1e-6);  // the pass that read the last marker
    EXPECT_EQ(settings[0].time, "12:05:16.01");
    EXPECT_EQ(settings[0].date, "01-15-1993");
    EXPECT_EQ(sim::SerialWritten(), "ATZ\r" + kDial + "+++ATH\r");
    const std::vector<sequence::TakenSample>& samples = run.state.samples.Taken;
    const auto taken = [](const sequence::TakenSample& sample) { return sample.marker == '*'; };
    EXPECT_EQ(std::count_if(samples.begin(), samples.end(), taken), 8);
    ASSERT_TRUE(run.state.Estimate);
    char estimate[64];
    std::snprintf(estimate, sizeof estimate, "%+.6f of %zu", run.state.Estimate->offset, run.state.Estimate->markers);
    EXPECT_EQ(std::string(estimate), "+390.110033 of 8");
}

TEST(WholeCall, NoiseBeforeTheTimeCodeIsDroppedWithItsLine) {
    sim::Reset("07-04-1993", "12:00:00");
    Configure("COM1\r\nMI ATZ|\r\nTL 500\r\n", "PST8PDT");
    sim::SetEnvironment("VEREVO_SAMPLES", "1");
    ModemAnswersOk();
    sim::PeerSend(4.0, "\x7f\xff UTC*~~\r");  // a marker and "UTC" too early in the buffer to count
    Service(49172, 19, 0, 0, 3);
    const RunResult run = RunProgram();
    EXPECT_NE(run.console.find("The current time is: 12:00:02"), std::string::npos) << run.console;
    EXPECT_NE(run.console.find("The current date is: 07-04-1993"), std::string::npos);
}

TEST(WholeCall, SettingTheClockMovesNeitherWatchdogNorDuration) {
    for (const char* start : {"11:55:00", "12:10:00"}) {
        sim::Reset("01-15-1993", start);
        Configure();
        sim::SetEnvironment("VEREVO_SAMPLES", "1");
        ModemAnswersOk();
        Service(49002, 17, 0, 0, 3);
        const RunResult run = RunProgram();
        EXPECT_NEAR(CallDuration(run.console), 10.1, 1e-4) << start << run.console;
    }
}

TEST(WholeCall, ReportColumns) {
    sim::Reset("01-15-1993", "9:00:00");
    Configure();
    sim::SetEnvironment("VEREVO_SAMPLES", "1");
    ModemAnswersOk();
    Service(49002, 14, 0, 0, 3);
    const RunResult run = RunProgram();
    const size_t time_line = run.console.find("The current time is: ");
    ASSERT_NE(time_line, std::string::npos);
    const std::string line = run.console.substr(time_line, run.console.find('\n', time_line) - time_line);
    EXPECT_EQ(line.find("The OLD time was: "), 39u);  // column 40
    EXPECT_EQ(line.substr(21, 8), "09:00:02");
}


}  // namespace

// Time-code reception and the setting of the clock, pass by pass and as a
// whole call on the simulated machine.
#include <gtest/gtest.h>

#include <cstdio>

#include "simulated_run.h"

namespace {

using namespace testing_support;

const std::string kDial = "ATDT" VEREVO_DIAL_STRING "\r";

std::string Line(int mjd, const char* hhmmss) {
    char text[40];
    std::snprintf(text, sizeof text, "%05d 015 %s UTC\r\n", mjd, hhmmss);
    return text;
}

struct PassCase {
    const char* name;
    int16_t utc_offset;
    std::vector<std::string> reads;  // RxBuffer before each pass
    const char* set_time;            // nullptr: the clock is not set
    int16_t day_correction;
    const char* set_date;
};

class TimeCodePasses : public ::testing::TestWithParam<PassCase> {};

TEST_P(TimeCodePasses, CaptureAndMarker) {
    const PassCase& c = GetParam();
    sim::Reset("01-15-1993", "12:00:00");
    sequence::State = sequence::RunState{};
    sequence::State.UtcOffset = c.utc_offset;
    bool set = false;
    for (const std::string& buffer : c.reads) {
        sequence::State.RxBuffer = buffer;
        if ((set = sequence::TimeCodeHandling())) break;
    }
    if (c.set_time == nullptr) {
        EXPECT_FALSE(set);
        EXPECT_TRUE(sim::ClockSettings().empty());
        return;
    }
    ASSERT_TRUE(set);
    EXPECT_EQ(sequence::State.DayCorrection, c.day_correction);
    sequence::DateSettingAndReport();
    const auto settings = sim::ClockSettings();
    ASSERT_EQ(settings.size(), 2u);
    EXPECT_EQ(settings[0].time, c.set_time);
    EXPECT_EQ(settings[1].date, c.set_date);
}

const PassCase kPassCases[] = {
    {"LineAndMarkerInOneRead", 5, {Line(49002, "170507") + "*\r\n"}, "12:05:07.00", 0, "01-15-1993"},
    {"MarkerBeforeAnyCaptureIsIgnored", 5, {"*\r\n", "\n" + Line(49002, "170507")}, nullptr, 0, ""},
    {"UtcBelowPosition18IsNotCaptured", 5, {"002 015 170507 UTC\r\n*\r\n"}, nullptr, 0, ""},
    {"FirstUtcCountsWhenItIsEarly", 5, {"9002 015 170507 UTC\r\n" + Line(49002, "170508") + "*"}, nullptr, 0, ""},
    {"FirstUtcCountsWhenItIsLate", 5, {Line(49002, "170507") + Line(49002, "170508") + "*"}, "12:05:07.00", 0,
     "01-15-1993"},
    {"SameLineCapturedAgain", 5, {Line(49002, "170507"), Line(49002, "170507") + "*"}, "12:05:07.00", 0,
     "01-15-1993"},
    {"EarlyHourGoesToTheDayBefore", 5, {Line(49002, "020304") + "*"}, "21:03:04.00", -1, "01-14-1993"},
    {"OneDigitHour", 5, {Line(49002, "140000") + "*"}, "09:00:00.00", 0, "01-15-1993"},
    {"MidnightBetweenCaptures", 5, {Line(49002, "045959"), "\n" + Line(49003, "050000") + "*"}, "00:00:00.00", 0,
     "01-16-1993"},
    {"OffsetZeroHourZero", 0, {Line(49002, "000000") + "*"}, "00:00:00.00", 0, "01-15-1993"},
    {"LateHourGoesToTheDayAfter", -1, {Line(49002, "231500") + "*"}, "00:15:00.00", 1, "01-16-1993"},
    {"LeadingLineFeedOnlyMovesThePosition", 5, {"\n" + Line(49002, "170507") + "*"}, "12:05:07.00", 0,
     "01-15-1993"},
};

INSTANTIATE_TEST_SUITE_P(Table, TimeCodePasses, ::testing::ValuesIn(kPassCases),
                         [](const auto& param_info) { return std::string(param_info.param.name); });

// The service on the line: CONNECT, then a line announcing each second and
// the marker exactly at it.
void Service(int mjd, int hour, int minute, int second, int seconds_of_code) {
    sim::PeerSend(5.0, "\r\nCONNECT 1200\r\n");
    for (int i = 0; i < seconds_of_code; ++i) {
        const int total = hour * 3600 + minute * 60 + second + i;
        char hhmmss[16];
        std::snprintf(hhmmss, sizeof hhmmss, "%02d%02d%02d", total / 3600 % 24, total / 60 % 60, total % 60);
        sim::PeerSend(6.0 + i, Line(mjd, hhmmss));
        sim::PeerSend(6.9 + i, "*\r\n");
    }
    sim::PeerReply("ATH\r", "\r\nOK\r\n");
}

TEST(WholeCall, SetsTheClockAndReportsInOrder) {
    sim::Reset("01-15-1993", "11:58:30");
    Configure("COM1\r\nMI ATZ|\r\nTL 500\r\n", "EST5EDT");
    ModemAnswersOk();
    Service(49002, 17, 5, 7, 5);
    const RunResult run = RunProgram();
    EXPECT_EQ(run.status, 0);
    EXPECT_EQ(BeforeDuration(run.console), std::string(kClear) + kBanner +
                               "Daylight Savings Time is NOT in effect.\n\n"
                               "Initializing Modem  ... ATZ   \n\nOK\n\n"
                               "Dialing the Naval Observatory in Washington, D.C., please wait...\n\n"
                               "Press Escape to Cancel\n"
                               "\n"
                               "The current time is: 12:05:07          The OLD time was: 11:58:30\n"
                               "The current date is: 01-15-1993        The OLD date was: 01-15-1993\n"
                               "\n");
    // Dialled at 1.21 s, marker at 6.9 s, two pauses of 1.2 s, OK for ATH after 0.01 s.
    EXPECT_NEAR(CallDuration(run.console), 8.1, 1e-4);
    const auto settings = sim::ClockSettings();
    ASSERT_EQ(settings.size(), 2u);
    EXPECT_NEAR(settings[0].at, 6.9, 1e-6);  // the pass that read the marker
    EXPECT_EQ(settings[0].time, "12:05:07.00");
    EXPECT_EQ(settings[1].date, "01-15-1993");
    EXPECT_EQ(sim::SerialWritten(), "ATZ\r" + kDial + "+++ATH\r");
}

TEST(WholeCall, NoiseBeforeTheTimeCodeIsDroppedWithItsLine) {
    sim::Reset("07-04-1993", "12:00:00");
    Configure("COM1\r\nMI ATZ|\r\nTL 500\r\n", "PST8PDT");
    ModemAnswersOk();
    sim::PeerSend(4.0, "\x7f\xff UTC*~~\r");  // a marker and "UTC" too early in the buffer to count
    Service(49172, 19, 0, 0, 3);
    const RunResult run = RunProgram();
    EXPECT_NE(run.console.find("The current time is: 12:00:00"), std::string::npos) << run.console;
    EXPECT_NE(run.console.find("The current date is: 07-04-1993"), std::string::npos);
}

TEST(WholeCall, ANewTimeTheClockRefusesEndsTheRunUntouched) {
    sim::Reset("01-15-1993", "12:00:00");
    Configure();
    ModemAnswersOk();
    sim::PeerSend(6.0, "49002 015 17xx07 UTC\r\n*\r\n");
    const RunResult run = RunProgram();
    EXPECT_EQ(run.status, 0);
    EXPECT_TRUE(run.console.ends_with("Press Escape to Cancel\nSomething went wrong!\n")) << run.console;
    EXPECT_TRUE(sim::ClockSettings().empty());
    EXPECT_TRUE(sim::SerialWritten().ends_with(kDial));  // no hang-up commands
}

TEST(WholeCall, SettingTheClockMovesNeitherWatchdogNorDuration) {
    for (const char* start : {"11:55:00", "12:10:00"}) {
        sim::Reset("01-15-1993", start);
        Configure();
        ModemAnswersOk();
        Service(49002, 17, 0, 0, 2);
        const RunResult run = RunProgram();
        EXPECT_NEAR(CallDuration(run.console), 8.1, 1e-4) << start << run.console;
    }
}

TEST(WholeCall, ReportColumns) {
    sim::Reset("01-15-1993", "9:00:00");
    Configure();
    ModemAnswersOk();
    Service(49002, 14, 0, 0, 1);
    const RunResult run = RunProgram();
    const size_t time_line = run.console.find("The current time is: ");
    ASSERT_NE(time_line, std::string::npos);
    const std::string line = run.console.substr(time_line, run.console.find('\n', time_line) - time_line);
    EXPECT_EQ(line.find("The OLD time was: "), 39u);  // column 40
    EXPECT_EQ(line.substr(21, 8), "09:00:00");
}

}  // namespace

// Time-code reception and the setting of the clock, pass by pass and as a
// whole call on the simulated machine.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdio>

#include "known_days.h"
#include "simulated_run.h"

namespace {

using namespace testing_support;

const std::string kDial = "ATDT" VEREVO_DIAL_STRING "\r";

// A USNO line of the UTC day mjd, its day of the year that of the MJD.
std::string UsnoLine(int mjd, const char* hhmmss) {
    char text[64];
    std::snprintf(text, sizeof text, "%05d %03d %s UTC\r\n", mjd, KnownDayOf(mjd).day_of_year, hhmmss);
    return text;
}

// A line and its marker, as the service sends them for one second.
std::string Marked(int mjd, const char* hhmmss) { return UsnoLine(mjd, hhmmss) + "*\r\n"; }

// Between the parts of a stream, the line waits a second.
const std::string kThen = "|";

// What the service sends after CONNECT, a part each second, each part at the
// line's pace with its last marker on the second; the program takes it a
// byte a pass. The call takes one marker: the first two parts are the lines
// of the seconds before, the chain of three whole lines that the marker that
// sets must complete.
struct StreamCase {
    const char* name;
    const char* date;      // the clock's date at the start, 12:00:00
    const char* tz;
    std::string stream;
    const char* set_time;  // nullptr: the clock is not set
    const char* set_date;
};

class TimeCodeStreams : public ::testing::TestWithParam<StreamCase> {};

TEST_P(TimeCodeStreams, CaptureAndMarker) {
    const StreamCase& c = GetParam();
    sim::Reset(c.date, "12:00:00");
    Configure("COM1\r\nMI ATZ|\r\nTL 0\r\n", c.tz);
    sim::SetEnvironment("VEREVO_SAMPLES", "1");
    ModemAnswersOk();
    sim::PeerSend(5.0, "\r\nCONNECT 1200\r\n");
    double at = 6.0;
    for (size_t from = 0; from <= c.stream.size(); at += 1.0) {
        const size_t to = std::min(c.stream.find(kThen, from), c.stream.size());
        const std::string part = c.stream.substr(from, to - from);
        PeerSendLine(at, part, part.rfind('*'));
        from = to + 1;
    }
    sim::PeerReply("ATH\r", "\r\nOK\r\n");
    const RunResult run = RunProgram();
    EXPECT_EQ(run.status, 0);
    const auto settings = sim::ClockSettings();
    if (c.set_time == nullptr) {
        EXPECT_TRUE(settings.empty());
        EXPECT_TRUE(run.console.ends_with("ERROR: TIMEOUT!\n")) << run.console;
        return;
    }
    ASSERT_EQ(settings.size(), 1u) << run.console;
    EXPECT_EQ(settings[0].time, c.set_time);
    EXPECT_EQ(settings[0].date, c.set_date);
}

// The lines of the two seconds before hhmmss (within one minute), each with its marker, as the first parts.
std::string TwoBefore(int mjd, const char* hhmmss) {
    const auto back = [hhmmss](int seconds) {
        const int ss = std::stoi(std::string(hhmmss).substr(4)) - seconds;
        return std::string(hhmmss).substr(0, 4) + static_cast<char>('0' + ss / 10) + static_cast<char>('0' + ss % 10);
    };
    return Marked(mjd, back(2).c_str()) + kThen + Marked(mjd, back(1).c_str()) + kThen;
}

// A USNO marker is read 10.03 ms after its second (the service's 1.7 ms and a character time): the clock is
// set to that fraction.
const StreamCase kStreamCases[] = {
    {"LineAndMarker", "01-15-1993", "EST5EDT", TwoBefore(49002, "170507") + Marked(49002, "170507"), "12:05:07.01",
     "01-15-1993"},
    {"MarkerBeforeAnyCaptureIsIgnored", "01-15-1993", "EST5EDT", "*\r\n" + UsnoLine(49002, "170507"), nullptr, ""},
    {"UtcBelowPosition18IsNotCaptured", "01-15-1993", "EST5EDT",
     TwoBefore(49002, "170507") + "002 015 170507 UTC\r\n*\r\n", nullptr, ""},
    {"AShortLineThenAWholeOne", "01-15-1993", "EST5EDT",
     TwoBefore(49002, "170508") + "USNO UTC\r\n9002 015 170507 UTC\r\n" + Marked(49002, "170508"), "12:05:08.01",
     "01-15-1993"},
    {"TheLastLineBeforeTheMarkerCounts", "01-15-1993", "EST5EDT",
     TwoBefore(49002, "170508") + UsnoLine(49002, "170507") + UsnoLine(49002, "170508") + "*", "12:05:08.01",
     "01-15-1993"},
    {"AnEarlyMarkerThenTheLine", "01-15-1993", "EST5EDT", TwoBefore(49002, "170507") + "*" + Marked(49002, "170507"),
     "12:05:07.01", "01-15-1993"},
    {"APartialLineAfterConnect", "01-15-1993", "EST5EDT",
     "0005 UTC\r\n*\r\n" + Marked(49002, "170507") + kThen + Marked(49002, "170508") + kThen +
         Marked(49002, "170509"),
     "12:05:09.01", "01-15-1993"},
    {"EarlyHourGoesToTheDayBefore", "01-15-1993", "EST5EDT", TwoBefore(49002, "020304") + Marked(49002, "020304"),
     "21:03:04.01", "01-14-1993"},
    {"OneDigitHour", "01-15-1993", "EST5EDT",
     Marked(49002, "135958") + kThen + Marked(49002, "135959") + kThen + Marked(49002, "140000"), "09:00:00.01",
     "01-15-1993"},
    {"MidnightBetweenCaptures", "01-15-1993", "EST5EDT",
     Marked(49003, "045958") + kThen + Marked(49003, "045959") + kThen +
         UsnoLine(49002, "045959") + UsnoLine(49003, "050000") + "*",
     "00:00:00.01", "01-16-1993"},
    {"OffsetZeroHourZero", "01-15-1993", "UTC0",
     Marked(49001, "235958") + kThen + Marked(49001, "235959") + kThen + Marked(49002, "000000"), "00:00:00.01",
     "01-15-1993"},
    {"LateHourGoesToTheDayAfter", "07-04-1993", "GMT0BST",
     Marked(49172, "231458") + kThen + Marked(49172, "231459") + kThen + Marked(49172, "231500"), "00:15:00.01",
     "07-05-1993"},
    // Fields the clock could not take, or that are no numbers: never captured, so never half set. Each comes
    // after the lines it would follow if its fields were taken as they stand.
    {"HourOutOfRange", "01-15-1993", "EST5EDT",
     Marked(49003, "045958") + kThen + Marked(49003, "045959") + kThen + Marked(49002, "290000"), nullptr, ""},
    {"MinuteOutOfRange", "01-15-1993", "EST5EDT", TwoBefore(49002, "175959") + Marked(49002, "176000"), nullptr, ""},
    {"SecondSixty", "01-15-1993", "EST5EDT", TwoBefore(49002, "235959") + Marked(49002, "235960"), nullptr, ""},
    {"LettersInTheTime", "01-15-1993", "EST5EDT", TwoBefore(49002, "170507") + "49002 015 17xx07 UTC\r\n*\r\n",
     nullptr, ""},
    {"BlankInTheMjd", "01-15-1993", "EST5EDT", TwoBefore(49002, "170507") + "49 02 015 170507 UTC\r\n*\r\n", nullptr,
     ""},
    {"LettersForTheDayOfTheYear", "01-15-1993", "EST5EDT",
     TwoBefore(49002, "170507") + "49002 xyz 170507 UTC\r\n*\r\n", nullptr, ""},
    {"DayOfTheYearZero", "01-15-1993", "EST5EDT", TwoBefore(49002, "170507") + "49002 000 170507 UTC\r\n*\r\n",
     nullptr, ""},
    {"NoBlanksBetweenTheFields", "01-15-1993", "EST5EDT",
     TwoBefore(49002, "170507") + "49002x015x170507xUTC\r\n*\r\n", nullptr, ""},
    {"MjdZero", "01-15-1993", "EST5EDT", TwoBefore(0, "170507") + Marked(0, "170507"), nullptr, ""},
    {"MjdBeyond2099", "01-15-1993", "EST5EDT", TwoBefore(99999, "170507") + Marked(99999, "170507"), nullptr, ""},
    {"TheDayBeforeTheFirstSettableDay", "01-15-1993", "EST5EDT",
     Marked(44239, "015958") + kThen + Marked(44239, "015959") + kThen + Marked(44239, "020000"), nullptr, ""},
    {"TheFirstSettableDay", "01-15-1993", "EST5EDT",
     Marked(44239, "165958") + kThen + Marked(44239, "165959") + kThen + Marked(44239, "170000"), "12:00:00.01",
     "01-01-1980"},
    // The marker after a line that fails is that line's, never the line's before, which would have agreed;
    // the chain goes on past it, the line of 00:00:00 two seconds after that of 23:59:58.
    {"TheMarkerAfterALeapSecondIsNotTheLineBefore", "01-15-1993", "EST5EDT",
     Marked(49002, "235958") + kThen + UsnoLine(49002, "235959") + Marked(49002, "235960") + kThen +
         Marked(49003, "000000") + kThen + Marked(49003, "000001") + kThen + Marked(49003, "000002"),
     "19:00:01.01", "01-15-1993"},
    {"ABadLineThenGoodOnes", "01-15-1993", "EST5EDT",
     Marked(49002, "290000") + kThen + Marked(49002, "170508") + kThen + Marked(49002, "170509") + kThen +
         Marked(49002, "170510"),
     "12:05:10.01", "01-15-1993"},
};

INSTANTIATE_TEST_SUITE_P(Table, TimeCodeStreams, ::testing::ValuesIn(kStreamCases),
                         [](const auto& param_info) { return std::string(param_info.param.name); });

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
    const std::vector<std::string> trace = sim::TraceLines();
    const auto taken = [](const std::string& line) { return line.starts_with("marker *"); };
    EXPECT_EQ(std::count_if(trace.begin(), trace.end(), taken), 8);
    EXPECT_NE(std::find(trace.begin(), trace.end(), "estimate offset +390.110033 of 8 markers"), trace.end());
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

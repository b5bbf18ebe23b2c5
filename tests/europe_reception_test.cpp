// The European telephone time code: its lines read whole, every field checked
// against the others, and a call on the simulated machine that echoes each
// marker and takes the CR after it as the on-time moment.
#include <gtest/gtest.h>

#include <cstdio>

#include "europe_reception.h"
#include "simulated_run.h"

namespace {

using namespace testing_support;
using sequence::EuropeLine;
using sequence::TimeCode;

// Lines as Germany's PTB sends them, made by an independent reckoning of
// German legal time (MEZ = UTC+1, MESZ = UTC+2 from 01:00 UTC on the last
// Sunday of March to 01:00 UTC on the last Sunday of October).
constexpr const char* kWinter = "1995-01-23 20:58:51 MEZ  10402303260219950123195849740+40000500              *";
constexpr const char* kSummer = "2026-07-15 12:30:00 MESZ 32919610250320260715103061236+40000500              *";
constexpr const char* kDoubledHourA = "2026-10-25 02A30:00 MESZ 74329810250320261025003061338+40000500              *";
constexpr const char* kDoubledHourB = "2026-10-25 02B30:00 MEZ  74329803280220261025013061338+40000500              *";
constexpr const char* kLeapSecond = "2017-01-01 00:59:60 MEZ  75200103260220161231235957753+4+120500              *";
constexpr const char* kIsoWeek53 = "2020-12-31 23:59:59 MEZ  45336603280220201231225959214+40000500              *";
constexpr const char* kMeasured = "2015-07-01 01:59:60 MESZ 32718210250320150630235957203+4+060120              #";

struct ValidCase {
    const char* name;
    const char* line;
    TimeCode code;
};

class EuropeValidLines : public ::testing::TestWithParam<ValidCase> {};

TEST_P(EuropeValidLines, GiveTheUtcFields) {
    const ValidCase& c = GetParam();
    const std::optional<TimeCode> code = EuropeLine(c.line);
    ASSERT_TRUE(code) << c.line;
    EXPECT_EQ(code->service, sequence::kEurope);
    EXPECT_EQ(code->mjd, c.code.mjd);
    EXPECT_EQ(code->hour, c.code.hour);
    EXPECT_EQ(code->minute, c.code.minute);
    EXPECT_EQ(code->second, c.code.second);
    EXPECT_EQ(code->leap, c.code.leap);
}

constexpr sequence::Service kEurope = sequence::kEurope;
const ValidCase kValidCases[] = {
    {"Winter", kWinter, {kEurope, 49740, 19, 58, 51, 0}},
    {"Summer", kSummer, {kEurope, 61236, 10, 30, 0, 0}},
    {"DoubledHourFirstPass", kDoubledHourA, {kEurope, 61338, 0, 30, 0, 0}},
    {"DoubledHourSecondPass", kDoubledHourB, {kEurope, 61338, 1, 30, 0, 0}},
    // The local date is already the new year's, its ISO week still the old one's.
    {"InsertedLeapSecondAnnounced", kLeapSecond, {kEurope, 57753, 23, 59, 60, 1}},
    {"IsoWeek53", kIsoWeek53, {kEurope, 59214, 22, 59, 59, 0}},
    {"MeasuredDelayAndLeapSecond", kMeasured, {kEurope, 57203, 23, 59, 60, 1}},
    // The announcement counts only in its month.
    {"LeapAnnouncedForAnotherMonth",
     "1995-01-23 20:58:51 MEZ  10402303260219950123195849740+4+060500              *", {kEurope, 49740, 19, 58, 51, 0}},
    {"DeletedSecondAnnounced",
     "1995-01-23 20:58:51 MEZ  10402303260219950123195849740+4-010500              *", {kEurope, 49740, 19, 58, 51, 2}},
    // Another institute's zone and text: UTC+0, a designation of three letters, a text of its own.
    {"AnotherZoneAndText",
     "1995-01-23 19:58:51 UTC  10402303260219950123195849740+400005003 Time service*", {kEurope, 49740, 19, 58, 51, 0}},
};

INSTANTIATE_TEST_SUITE_P(Table, EuropeValidLines, ::testing::ValuesIn(kValidCases),
                         [](const auto& param_info) { return std::string(param_info.param.name); });

// One field of the winter line spoiled; each must be dropped.
struct SpoiledCase {
    const char* name;
    size_t column;      // from 0
    const char* text;   // put there in place of what stood
};

class EuropeSpoiledLines : public ::testing::TestWithParam<SpoiledCase> {};

TEST_P(EuropeSpoiledLines, AreDropped) {
    const SpoiledCase& c = GetParam();
    std::string line = kWinter;
    line.replace(c.column, std::string(c.text).size(), c.text);
    ASSERT_NE(line, kWinter);
    EXPECT_FALSE(EuropeLine(line)) << line;
}

const SpoiledCase kSpoiledCases[] = {
    {"LocalYear", 3, "6"},                 // a year from UTC: no zone
    {"LocalMonth", 6, "2"},
    {"LocalDayNotInMonth", 8, "32"},
    {"LocalHourNotQuarterHours", 15, "9"},  // 20:59 against 19:58
    {"LocalHour24", 11, "24"},
    {"HourSeparator", 13, "C"},
    {"DateSeparator", 4, "/"},
    {"Designation", 21, "3"},
    {"DesignationLetterAfterBlank", 21, " Z"},
    {"Weekday", 25, "2"},
    {"IsoWeek", 26, "05"},
    {"DayOfYear", 28, "024"},
    {"ChangeoverMonth13", 31, "13"},
    {"ChangeoverHour24", 35, "24"},
    {"UtcMinuteNotQuarterHours", 48, "9"},
    {"UtcDay", 44, "4"},                   // its MJD is the 23rd's
    {"UtcMonth13", 41, "13"},
    {"Mjd", 53, "1"},
    {"Dut1Sign", 54, "4"},
    {"LeapSign", 56, "x"},
    {"LeapMonth13", 56, "+13"},
    {"NoLeapButAMonth", 56, "006"},
    {"DelayNotDigits", 59, "0x0"},
    {"SequenceNotADigit", 62, "x"},
    {"ControlCodeInText", 70, "\x1b"},
    {"Marker", 77, "?"},
    {"SecondSixtyNotAtTheEndOfAMonth", 17, "60"},
    {"Second61", 17, "61"},
};

INSTANTIATE_TEST_SUITE_P(Table, EuropeSpoiledLines, ::testing::ValuesIn(kSpoiledCases),
                         [](const auto& param_info) { return std::string(param_info.param.name); });

// The names of Central European time and its summer time say their offsets: one flipped bit of the UTC
// hour still leaves a whole number of quarter hours, but not the name's. Other names keep the quarter-hour
// rule.
TEST(EuropeLines, KnownZoneNamesAreTiedToTheirOffsets) {
    const auto with = [](std::string line, size_t column, const char* text) {
        return line.replace(column, std::string(text).size(), text);
    };
    const struct {
        const char* name;
        std::string line;
        bool valid;
    } cases[] = {
        {"MezOneHourAhead", kWinter, true},
        {"MezElevenHoursAhead", with(kWinter, 45, "09"), false},
        {"MezTwoHoursAhead", with(kWinter, 45, "18"), false},
        {"MeszTwoHoursAhead", kSummer, true},
        {"MeszOneHourAhead", with(kSummer, 45, "11"), false},
        {"MeszThreeHoursAhead", with(kSummer, 45, "09"), false},
        {"AnotherNameTwoHoursAhead", with(with(kWinter, 20, "OEZ "), 45, "18"), true},
        {"AnotherNameElevenHoursAhead", with(with(kWinter, 20, "OEZ "), 45, "09"), true},
        {"AnotherNameOffQuarterHours", with(with(kWinter, 20, "OEZ "), 47, "59"), false},
    };
    for (const auto& c : cases) EXPECT_EQ(EuropeLine(c.line).has_value(), c.valid) << c.name << ": " << c.line;
}

TEST(EuropeLines, AreNeitherUsnoNorActsLines) {
    EXPECT_FALSE(EuropeLine("49002 93-01-15 17:05:07 00 0 +.1 045.0 UTC(NIST) #"));
    EXPECT_FALSE(EuropeLine(std::string(kWinter) + " "));
    EXPECT_FALSE(EuropeLine(std::string(kWinter).substr(1)));
}

// The winter line of second s after 19:58:50 UTC, with its marker.
std::string WinterLine(int s, char marker) {
    char text[96];
    std::snprintf(text, sizeof text, "1995-01-23 20:58:%02d MEZ  10402303260219950123195849740+40000500              %c",
                  s, marker);
    return text;
}

// Three '*' lines, echoed, then '#' lines: the CR of each is its on-time moment, so that the first '#' agrees
// with the '*' before it on a line whose delay is the one assumed, the first '#' is the chain's fourth whole
// line, and the second '#' ends the call.
TEST(EuropeCall, EchoesEachMarkerAndSetsAtTheCrOfAgreeingHashLines) {
    sim::Reset("01-23-1995", "14:00:00");
    Configure("COM1\r\nMI ATZ|\r\nTL 0\r\n", "EST5EDT");
    sim::SetEnvironment("VEREVO_SAMPLES", "2");
    ModemAnswersOk();
    sim::PeerSend(5.0, "\r\nCONNECT 1200\r\n");
    const char markers[] = {'*', '*', '*', '#', '#', '#'};
    for (int i = 0; i < 6; ++i) PeerSendLine(6.0 + i, WinterLine(51 + i, markers[i]) + "\r\n", 78);
    sim::PeerReply("ATH\r", "\r\nOK\r\n");
    const RunResult run = RunProgram();
    EXPECT_EQ(run.status, 0);
    const auto settings = sim::ClockSettings();
    ASSERT_EQ(settings.size(), 1u) << run.console;
    // The '#' of 19:58:55 UTC (14:58:55 EST) gives the second sample: its CR arrived at 10.0 s.
    EXPECT_EQ(settings[0].time, "14:58:55.00");
    EXPECT_EQ(settings[0].date, "01-23-1995");
    EXPECT_NEAR(settings[0].at, 10.0, 1e-6);
    EXPECT_EQ(sim::SerialWritten(), "ATZ\rATDT" VEREVO_DIAL_STRING "\r***##+++ATH\r");
    EXPECT_NE(run.console.find("from 2 agreeing markers."), std::string::npos) << run.console;
}

}  // namespace

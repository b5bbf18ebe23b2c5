// The user's settings of the call on the simulated machine: the number
// dialled (VEREVO_DIAL), the delay correction added to the time set
// (VEREVO_DELAY) and the markers taken (VEREVO_SAMPLES), with the values each
// refuses.
#include <gtest/gtest.h>

#include <cstdio>

#include "simulated_run.h"

namespace {

using namespace testing_support;

// The USNO line "jjjjj nnn hhmmss UTC" of the second before line's, within its minute.
std::string SecondBefore(std::string line) {
    const int second = std::stoi(line.substr(14, 2)) - 1;
    line[14] = static_cast<char>('0' + second / 10);
    line[15] = static_cast<char>('0' + second % 10);
    return line;
}

// A USNO call of one marker with the variable set: the lines of the two seconds before, then the line, each
// followed by its marker half a second later. The service answers whatever is dialled.
RunResult CallWith(const std::string& name, const std::string& value, const std::string& before,
                   const std::string& line) {
    sim::Reset("01-15-1993", "12:00:00");
    Configure("COM1\r\nMI ATZ|\r\nTL 0\r\n", "EST5EDT");
    sim::SetEnvironment("VEREVO_SAMPLES", "1");
    sim::SetEnvironment(name, value);
    ModemAnswersOk();
    sim::PeerReply("ATDT", "\r\nCONNECT 1200\r\n", 1.0);
    sim::PeerSend(3.0, SecondBefore(before) + "\r\n");
    sim::PeerSend(3.5, "*\r\n");
    sim::PeerSend(4.0, before + "\r\n");
    sim::PeerSend(4.5, "*\r\n");
    sim::PeerSend(5.0, line + "\r\n");
    sim::PeerSend(5.5, "*\r\n");
    sim::PeerReply("ATH\r", "\r\nOK\r\n");
    return RunProgram();
}

std::string Written() {
    const std::string all = sim::SerialWritten();
    const size_t dial = all.find("ATDT");
    return dial == std::string::npos ? "" : all.substr(dial, all.find('\r', dial) + 1 - dial);
}

struct DialCase {
    const char* name;
    const char* value;
    const char* sent;
    const char* shown;
};

class DialStrings : public ::testing::TestWithParam<DialCase> {};

TEST_P(DialStrings, ReachTheModemAndTheConsole) {
    const DialCase& c = GetParam();
    const RunResult run = CallWith("VEREVO_DIAL", c.value, "49002 015 170506 UTC", "49002 015 170507 UTC");
    EXPECT_EQ(Written(), c.sent);
    EXPECT_NE(run.console.find(std::string(c.shown) + "\n\nPress Escape to Cancel\n"), std::string::npos)
        << run.console;
    EXPECT_EQ(sim::ClockSettings().size(), 2u);
}

const DialCase kDialCases[] = {
    {"NotSetIsTheBuildsNumber", "", "ATDT" VEREVO_DIAL_STRING "\r",
     "Dialing the Naval Observatory in Washington, D.C., please wait..."},
    {"TheBuildsNumberGivenIsWashington", VEREVO_DIAL_STRING, "ATDT" VEREVO_DIAL_STRING "\r",
     "Dialing the Naval Observatory in Washington, D.C., please wait..."},
    {"Boulder", "1-303-494-4774", "ATDT1-303-494-4774\r", "Dialing 1-303-494-4774, please wait..."},
    {"BehindAnExchange", "9,1-202-762-1594", "ATDT9,1-202-762-1594\r", "Dialing 9,1-202-762-1594, please wait..."},
    {"AsPeopleWriteIt", "(808) 335-4721", "ATDT(808) 335-4721\r", "Dialing (808) 335-4721, please wait..."},
    {"ModifiersAndTones", "*70W9P1t303#", "ATDT*70W9P1t303#\r", "Dialing *70W9P1t303#, please wait..."},
};

INSTANTIATE_TEST_SUITE_P(Table, DialStrings, ::testing::ValuesIn(kDialCases),
                         [](const auto& param_info) { return std::string(param_info.param.name); });

struct RefusedCase {
    const char* name;
    const char* variable;
    std::string value;
};

class RefusedValues : public ::testing::TestWithParam<RefusedCase> {};

// Refused before the port is opened, with the variable named in the trace.
TEST_P(RefusedValues, AreSomethingWentWrongWithTheirCause) {
    const RefusedCase& c = GetParam();
    const RunResult run = CallWith(c.variable, c.value, "49002 015 170506 UTC", "49002 015 170507 UTC");
    EXPECT_TRUE(run.console.ends_with("in effect.\n\nSomething went wrong!\n")) << run.console;
    EXPECT_EQ(sim::SerialOpenCount(), 0);
    EXPECT_TRUE(sim::ClockSettings().empty());
    ASSERT_FALSE(sim::TraceLines().empty());
    EXPECT_NE(sim::TraceLines().back().find(c.variable), std::string::npos) << sim::TraceLines().back();
    EXPECT_EQ(sim::TraceLines().back().find('\r'), std::string::npos);
}

const RefusedCase kRefusedCases[] = {
    {"DialWithACarriageReturn", "VEREVO_DIAL", "1-303-494-4774\rATH"},
    {"DialWithASemicolon", "VEREVO_DIAL", "1-303-494-4774;"},
    {"DialWithACommand", "VEREVO_DIAL", "1-303 S0=1"},
    {"DialWithAHookFlash", "VEREVO_DIAL", "!1-303-494-4774"},
    {"DialWithoutADigit", "VEREVO_DIAL", "W,,"},
    {"DialTooLong", "VEREVO_DIAL", "1-303-494-4774-1-303-494-4774-1-303-494-4"},
    {"DelayInMilliseconds", "VEREVO_DELAY", "45"},
    {"DelayWithAUnit", "VEREVO_DELAY", "0.045s"},
    {"DelayWithAnExponent", "VEREVO_DELAY", "4.5e-2"},
    {"DelayWithACommaForThePoint", "VEREVO_DELAY", "0,045"},
    {"DelayOfASignAlone", "VEREVO_DELAY", "-"},
    {"DelayWithTwoPoints", "VEREVO_DELAY", "0.0.4"},
    {"DelayWithABlank", "VEREVO_DELAY", " 0.045"},
    {"NoSamples", "VEREVO_SAMPLES", "0"},
    {"AHundredSamples", "VEREVO_SAMPLES", "100"},
    {"SamplesWithASign", "VEREVO_SAMPLES", "+8"},
    {"SamplesWithABlank", "VEREVO_SAMPLES", "8 "},
};

INSTANTIATE_TEST_SUITE_P(Table, RefusedValues, ::testing::ValuesIn(kRefusedCases),
                         [](const auto& param_info) { return std::string(param_info.param.name); });

struct DelayCase {
    const char* name;
    const char* delay;
    const char* before;    // USNO, the line of the second before
    const char* line;      // USNO, captured a half second before its marker
    const char* set_time;  // as the clock reads right after, HH:MM:SS.hh: the delay and the marker's 10.03 ms
    const char* set_date;
};

class Delays : public ::testing::TestWithParam<DelayCase> {};

TEST_P(Delays, AreAddedToTheTimeSetAndCarryTheDate) {
    const DelayCase& c = GetParam();
    CallWith("VEREVO_DELAY", c.delay, c.before, c.line);
    const auto settings = sim::ClockSettings();
    ASSERT_EQ(settings.size(), 2u);
    EXPECT_EQ(settings[0].time, c.set_time);
    EXPECT_EQ(settings[1].date, c.set_date);
    EXPECT_EQ(settings[1].time.substr(0, 8), std::string(c.set_time).substr(0, 8));
}

const DelayCase kDelayCases[] = {
    {"None", "0", "49002 015 170506 UTC", "49002 015 170507 UTC", "12:05:07.01", "01-15-1993"},
    {"FortyFiveMilliseconds", "0.045", "49002 015 170506 UTC", "49002 015 170507 UTC", "12:05:07.05", "01-15-1993"},
    {"Negative", "-.25", "49002 015 170506 UTC", "49002 015 170507 UTC", "12:05:06.76", "01-15-1993"},
    {"AWholeSecondWithASign", "+1", "49002 015 170506 UTC", "49002 015 170507 UTC", "12:05:08.01", "01-15-1993"},
    {"BackOverLocalMidnight", "-0.5", "49003 016 045959 UTC", "49003 016 050000 UTC", "23:59:59.51", "01-15-1993"},
    {"OnOverLocalMidnight", "1.5", "49003 016 045958 UTC", "49003 016 045959 UTC", "00:00:00.51", "01-16-1993"},
    {"OnOverTheLastDayOfAYear", "10", "49353 001 045954 UTC", "49353 001 045955 UTC", "00:00:05.01", "01-01-1994"},
};

INSTANTIATE_TEST_SUITE_P(Table, Delays, ::testing::ValuesIn(kDelayCases),
                         [](const auto& param_info) { return std::string(param_info.param.name); });

}  // namespace

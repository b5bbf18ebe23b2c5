// The user's settings of the call on the simulated machine: the numbers
// dialled in turn (VEREVO_DIAL), the delay correction added to the time set
// (VEREVO_DELAY), the markers taken (VEREVO_SAMPLES) and whether a call is
// needed at all (VEREVO_WHEN, VEREVO_MAXERROR), with the values each refuses.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdio>
#include <functional>
#include <optional>
#include <ostream>
#include <vector>

#include "file_text.h"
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
    EXPECT_EQ(sim::ClockSettings().size(), 1u);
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
    {"TheFirstOfTwo", "1-303-494-4774|1-808-335-4721", "ATDT1-303-494-4774\r",
     "Dialing 1-303-494-4774, please wait..."},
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
    {"DialFiveNumbers", "VEREVO_DIAL", "1|2|3|4|5"},
    {"DialAnEmptyNumber", "VEREVO_DIAL", "1-303-494-4774||1-808-335-4721"},
    {"DialEndingInABar", "VEREVO_DIAL", "1-303-494-4774|"},
    {"DialABadSecondNumber", "VEREVO_DIAL", "1-303-494-4774|1-808-335-4721;"},
    {"WhenSometimes", "VEREVO_WHEN", "sometimes"},
    {"WhenCapitalised", "VEREVO_WHEN", "Unsynchronised"},
    {"MaxErrorZero", "VEREVO_MAXERROR", "0"},
    {"MaxErrorNegative", "VEREVO_MAXERROR", "-1"},
    {"MaxErrorPastTheKernelsLimit", "VEREVO_MAXERROR", "16.5"},
    {"MaxErrorWithAUnit", "VEREVO_MAXERROR", "5s"},
    {"MaxErrorWithAnExponent", "VEREVO_MAXERROR", "5e0"},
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
    ASSERT_EQ(settings.size(), 1u);
    EXPECT_EQ(settings[0].time, c.set_time);
    EXPECT_EQ(settings[0].date, c.set_date);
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

// The USNO line of 17:05:07 UTC on 15 January 1993 and the seconds after it.
std::string UsnoLine(int second_after) {
    char text[48];
    std::snprintf(text, sizeof text, "49002 015 1705%02d UTC\r\n", 7 + second_after);
    return text;
}

// What the far end does with one number's dial command.
using FarEnd = std::function<void(const std::string& dial)>;

FarEnd Says(const std::string& result) {
    return [result](const std::string& dial) { sim::PeerReply(dial, "\r\n" + result + "\r\n"); };
}

FarEnd NeverAnswers() {
    return [](const std::string&) {};
}

// CONNECT, then from first seconds after the dial command a USNO line a second, each with its marker half a
// second after it.
FarEnd TellsTheTime(double first = 3.0) {
    return [first](const std::string& dial) {
        sim::PeerReply(dial, "\r\nCONNECT 1200\r\n", 1.0);
        for (int i = 0; i < 4; ++i) {
            // Fired by the same dial command, each at its own moment after it.
            sim::PeerReply("", UsnoLine(i), first + i);
            sim::PeerReply("", "*\r\n", first + i + 0.5);
        }
    };
}

const char* const kNumbers[] = {"1-303-494-4774", "1-808-335-4721"};

// A run with the numbers of far_ends, each answered by its far end; the modem answers every
// initialisation and every ATH; also, what else the run meets. With --fail-exit: its status.
int CallInTurn(const std::vector<FarEnd>& far_ends, const std::function<void()>& also = [] {}) {
    sim::Reset("01-15-1993", "12:00:00");
    Configure();
    sim::SetEnvironment("VEREVO_SAMPLES", "1");
    std::string dial;
    for (size_t i = 0; i < far_ends.size(); ++i) {
        dial += (i == 0 ? "" : "|") + std::string(kNumbers[i]);
        ModemAnswersOk();
        far_ends[i]("ATDT" + std::string(kNumbers[i]) + "\r");
        sim::PeerReply("ATH\r", "\r\nOK\r\n");
    }
    sim::SetEnvironment("VEREVO_DIAL", dial);
    also();
    return sequence::Main(true);
}

// The numbers the program dialled, in order.
std::vector<std::string> Dialled() {
    std::vector<std::string> numbers;
    for (const auto& write : sim::SerialWrites()) {
        if (write.bytes.starts_with("ATDT")) numbers.push_back(write.bytes.substr(4, write.bytes.size() - 5));
    }
    return numbers;
}

struct TurnCase {
    const char* name;
    std::vector<FarEnd> far_ends;
    int status;     // with --fail-exit: the last call's
    size_t dialled;
};

void PrintTo(const TurnCase& c, std::ostream* out) { *out << c.name; }

class NumbersInTurn : public ::testing::TestWithParam<TurnCase> {};

// A call that sets nothing is followed by the next number; the first that sets the clock, and NO DIALTONE
// (the line is at fault), end the calls.
TEST_P(NumbersInTurn, EachCallEndsAsItsFarEndSaysAndTheNextFollows) {
    const TurnCase& c = GetParam();
    EXPECT_EQ(CallInTurn(c.far_ends), c.status) << sim::Console();
    ASSERT_EQ(Dialled().size(), c.dialled);
    for (size_t i = 0; i < c.dialled; ++i) {
        EXPECT_EQ(Dialled()[i], kNumbers[i]);
        EXPECT_NE(sim::Console().find("Dialing " + std::string(kNumbers[i]) + ", please wait..."), std::string::npos);
    }
    EXPECT_EQ(sim::SerialOpenCount(), static_cast<int>(c.dialled));
    EXPECT_FALSE(sim::SerialIsOpenNow());
    // Each call is hung up before the next.
    const std::string wire = sim::SerialWritten();
    EXPECT_EQ(Count(wire, "+++ATH\r"), static_cast<int>(c.dialled)) << wire;
}

const TurnCase kTurnCases[] = {
    {"BusyThenTheTime", {Says("BUSY"), TellsTheTime()}, 0, 2},
    {"NoCarrierThenBusy", {Says("NO CARRIER"), Says("BUSY")}, 10, 2},
    // The watchdog ends the first call; the second has 50 seconds of its own, and its time comes late in them.
    {"NoAnswerThenTheTimeLate", {NeverAnswers(), TellsTheTime(35.0)}, 0, 2},
    {"NoDialtoneEndsTheRun", {Says("NO DIALTONE"), TellsTheTime()}, 12, 1},
    {"TheTimeAtOnce", {TellsTheTime(), Says("BUSY")}, 0, 1},
};

INSTANTIATE_TEST_SUITE_P(Table, NumbersInTurn, ::testing::ValuesIn(kTurnCases),
                         [](const auto& param_info) { return std::string(param_info.param.name); });

TEST(NumbersInTurn, APauseBetweenTheCallsAndTheTraceSaysWhyEachEnded) {
    CallInTurn({Says("BUSY"), TellsTheTime()});
    // The second initialisation five seconds after the first call's hang-up was answered.
    std::vector<double> inits, hang_ups;
    for (const auto& write : sim::SerialWrites()) {
        if (write.bytes == "A") inits.push_back(write.at);
        if (write.bytes == "ATH\r") hang_ups.push_back(write.at);
    }
    ASSERT_EQ(inits.size(), 2u);
    ASSERT_FALSE(hang_ups.empty());
    EXPECT_NEAR(inits[1] - hang_ups[0], 0.01 + 5.0, 1e-3);
    const auto trace = sim::TraceLines();
    const auto has = [&](const std::string& text) {
        return std::find(trace.begin(), trace.end(), text) != trace.end();
    };
    EXPECT_TRUE(has("call 1 of 2 to 1-303-494-4774 ended: busy; the next number follows"));
    EXPECT_TRUE(has("call 2 of 2 to 1-808-335-4721 ended: the clock set (or its samples handed over)"));
    // Each call reports its own duration.
    EXPECT_EQ(Count(sim::Console(), "\nCall duration: "), 2) << sim::Console();
}

TEST(NumbersInTurn, EscapeInThePauseEndsTheRun) {
    // After the first call's hang-up, within the pause.
    EXPECT_EQ(CallInTurn({Says("BUSY"), TellsTheTime()}, [] { sim::PressKey(4.0, platform::kEscapeKey); }), 16);
    EXPECT_EQ(Dialled().size(), 1u);
    EXPECT_TRUE(sim::Console().ends_with(" seconds.\nCall cancelled\n")) << sim::Console();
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

struct WhenCase {
    const char* name;
    const char* when;      // VEREVO_WHEN; nullptr: not set
    const char* maxerror;  // VEREVO_MAXERROR; nullptr: not set
    std::optional<double> kernel;  // the kernel's maximum error, seconds; nothing: unsynchronised
    const char* no_call;   // the line of a run that makes no call; nullptr: it calls
};

void PrintTo(const WhenCase& c, std::ostream* out) { *out << c.name; }

class WhenToCall : public ::testing::TestWithParam<WhenCase> {};

// A run that needs no call says so and ends with 0, --fail-exit or not, before anything is opened (it would
// not find KX.CNF); one that needs a call makes it (here a busy one).
TEST_P(WhenToCall, CallsOnlyWhenTheKernelCountsTheClockUnsynchronisedBeyondTheBound) {
    const WhenCase& c = GetParam();
    sim::Reset("01-15-1993", "12:00:00");
    Configure();
    if (c.when != nullptr) sim::SetEnvironment("VEREVO_WHEN", c.when);
    if (c.maxerror != nullptr) sim::SetEnvironment("VEREVO_MAXERROR", c.maxerror);
    sim::SetClockMaximumError(c.kernel);
    if (c.no_call != nullptr) {
        sim::SetEnvironment("KXPATH", "C:\\NOWHERE");
        EXPECT_EQ(sequence::Main(true), 0);
        EXPECT_TRUE(sim::Console().ends_with(std::string("in effect.\n\n") + c.no_call + "\n")) << sim::Console();
        EXPECT_EQ(sim::SerialOpenCount(), 0);
        return;
    }
    ModemAnswersOk();
    sim::PeerReply("ATDT", "\r\nBUSY\r\n");
    sim::PeerReply("ATH\r", "OK\r\n");
    EXPECT_EQ(sequence::Main(true), 10) << sim::Console();
}

const WhenCase kWhenCases[] = {
    {"AlwaysByDefault", nullptr, nullptr, 0.001, nullptr},
    {"AlwaysGiven", "always", nullptr, 0.001, nullptr},
    {"Unsynchronised", "unsynchronised", nullptr, std::nullopt, nullptr},
    {"SynchronisedWellWithin", "unsynchronised", nullptr, 0.012,
     "The clock is synchronised (maximum error 0.012 seconds): no call."},
    {"JustUnderTheBound", "unsynchronised", nullptr, 4.9994,
     "The clock is synchronised (maximum error 4.999 seconds): no call."},
    {"AtTheBound", "unsynchronised", nullptr, 5.0, nullptr},
    {"PastABoundOfItsOwn", "unsynchronised", "0.5", 0.6, nullptr},
    {"WithinABoundOfItsOwn", "unsynchronised", "16", 15.0,
     "The clock is synchronised (maximum error 15.000 seconds): no call."},
};

INSTANTIATE_TEST_SUITE_P(Table, WhenToCall, ::testing::ValuesIn(kWhenCases),
                         [](const auto& param_info) { return std::string(param_info.param.name); });

}  // namespace

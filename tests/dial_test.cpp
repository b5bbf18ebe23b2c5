// The numbers dialled (VEREVO_DIAL) on the simulated machine: what reaches
// the modem and the console, and the numbers called in turn.
#include <gtest/gtest.h>

#include <cstdio>
#include <functional>
#include <vector>

#include "call_with.h"
#include "file_text.h"
#include "simulated_run.h"

namespace {

using namespace testing_support;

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
    // Each call is hung up before the next ("ATH", after "+++" unless a result word ended the call).
    const std::string wire = sim::SerialWritten();
    EXPECT_EQ(Count(wire, "ATH\r"), static_cast<int>(c.dialled)) << wire;
}

const TurnCase kTurnCases[] = {
    {"BusyThenTheTime", {Says("BUSY"), TellsTheTime()}, 0, 2},
    {"NoCarrierThenBusy", {Says("NO CARRIER"), Says("BUSY")}, 10, 2},
    // The watchdog ends the first call; the second has 50 seconds of its own, and its time comes late in them.
    {"NoAnswerThenTheTimeLate", {NeverAnswers(), TellsTheTime(35.0)}, 0, 2},
    // The first call's hang-up is no part of the second's: the watchdog's way out hangs that one up too.
    {"BusyThenNoAnswer", {Says("BUSY"), NeverAnswers()}, 13, 2},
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
    EXPECT_TRUE(has("call 2 of 2 to 1-808-335-4721 ended: the clock set (or its estimate handed over)"));
    // Each call reports its own duration.
    EXPECT_EQ(Count(sim::Console(), "\nCall duration: "), 2) << sim::Console();
}

TEST(NumbersInTurn, EscapeInThePauseEndsTheRun) {
    // After the first call's hang-up, within the pause.
    EXPECT_EQ(CallInTurn({Says("BUSY"), TellsTheTime()}, [] { sim::PressKey(4.0, platform::kEscapeKey); }), 16);
    EXPECT_EQ(Dialled().size(), 1u);
    EXPECT_TRUE(sim::Console().ends_with(" seconds.\nCall cancelled\n")) << sim::Console();
}

}  // namespace

// Faults that a real modem and a real user bring, against the real program:
// each ends on its own path with its status, lets go of the port at once,
// gives the terminal back as it was, and sets the clock fully or not at all.
#include <signal.h>
#include <time.h>

#include <gtest/gtest.h>

#include <cstdio>
#include <regex>
#include <thread>

#include "clock_steps.h"
#include "file_text.h"
#include "process.h"
#include "result_lines.h"
#include "rig.h"
#include "waiting.h"
#include "monotonic.h"

namespace {

using testing_support::Input;
using testing_support::Process;
using testing_support::Rig;
using testing_support::WithoutResults;

// kSignal sends the case's signal to the program; kQuitKey types Ctrl+\\; kCursorKey types the
// sequence of a cursor key, which begins with an Escape byte and is no Escape.
enum class Action { kNone, kCtrlC, kQuitKey, kSignal, kKillModem, kEscape, kCursorKey };

// What a row checks besides the end: the modem saw the hang-up ("+++", then "ATH"; "ATH" alone after a
// result word, which leaves the modem in command mode), or the clock got the second of the marker after the
// first the emulator sent, the first that agrees with the one before it (in local time, five hours behind).
// A row whose action ends the run after dialling checks the hang-up: the run lasts the hang-up's two pauses
// and the modem's answer longer.
enum class ExtraCheck { kNone, kModemHungUp, kModemHungUpInCommandMode, kClockAtThirdMarker };

struct FaultCase {
    const char* name;
    std::vector<std::string> modem;  // emulator options
    const char* config;              // KX.CNF, or nullptr for the usual one
    const char* wait_for;            // output before the action
    Action action;
    int status;
    const char* ending;              // a pattern that the output ends with
    bool clock_set;                  // the clock stepped once, or not at all
    ExtraCheck extra_check = ExtraCheck::kNone;
    int signal = SIGTERM;            // with Action::kSignal
};

// The actions that end the run at once, or once the call they cut short is hung up.
bool EndsAtOnce(Action action) {
    return action == Action::kCtrlC || action == Action::kQuitKey || action == Action::kSignal ||
           action == Action::kKillModem;
}

void ExpectCleanEnd(Rig& rig, Process& run, bool clock_set, bool modem_alive) {
    EXPECT_TRUE(run.TerminalIsCooked()) << "terminal not restored";
    if (modem_alive) {
        EXPECT_TRUE(rig.PortIsFree()) << "port still held";
    }
    const std::string trace = rig.Trace();
    EXPECT_EQ(testing_support::ClockSteps(trace).size(), clock_set ? 1u : 0u) << trace;
}

class Faults : public ::testing::TestWithParam<FaultCase> {};

TEST_P(Faults, EndCleanly) {
    const FaultCase& c = GetParam();
    Rig rig;
    if (c.config != nullptr) rig.WriteConfig(c.config);
    std::vector<std::string> modem = c.modem;
    modem.push_back("--stay");  // so that the port can be tried after the run
    ASSERT_TRUE(rig.StartModem(modem));
    auto env = rig.Environment();
    env["VEREVO_SAMPLES"] = "1";  // each row is about one setting of the clock, not how many markers make it
    Process run({VEREVO_BINARY}, env, Input::kTerminal);
    if (c.wait_for != nullptr) {
        ASSERT_TRUE(run.WaitForOutput(c.wait_for, 20)) << run.Output();
    }
    const double acted = logs::MonotonicSeconds();
    switch (c.action) {
        case Action::kNone: break;
        case Action::kCtrlC: run.Type("\x03"); break;
        case Action::kQuitKey: run.Type("\x1c"); break;
        case Action::kSignal: run.Signal(c.signal); break;
        case Action::kKillModem:
            rig.Modem().Signal(SIGKILL);
            rig.Modem().Wait(5);
            break;
        case Action::kEscape: run.Type("\x1b"); break;
        case Action::kCursorKey: run.Type("\x1b[A"); break;
    }
    ASSERT_EQ(run.Wait(30), c.status) << run.Output();
    if (EndsAtOnce(c.action)) {
        const double bound = c.extra_check == ExtraCheck::kModemHungUp ? 1.2 + 1.2 + 3.0 : 1.0;
        EXPECT_LT(logs::MonotonicSeconds() - acted, testing_support::Scaled(bound)) << "the run did not end promptly";
    }
    EXPECT_TRUE(std::regex_search(WithoutResults(run.Output()), std::regex(std::string(c.ending) + "$")))
        << run.Output();
    ExpectCleanEnd(rig, run, c.clock_set, c.action != Action::kKillModem);
    switch (c.extra_check) {
        case ExtraCheck::kNone: break;
        case ExtraCheck::kModemHungUp: {
            // The emulator logs what it reads a moment after the program has written it.
            const auto hung_up = [&] {
                const std::string log = rig.ModemLog();
                return log.find("< ATH\\r", log.find("< +++")) != std::string::npos;
            };
            EXPECT_TRUE(testing_support::WaitUntil(hung_up, 5)) << rig.ModemLog();
            break;
        }
        case ExtraCheck::kModemHungUpInCommandMode: {
            const auto hung_up = [&] { return rig.ModemLog().find("< ATH\\r") != std::string::npos; };
            EXPECT_TRUE(testing_support::WaitUntil(hung_up, 5)) << rig.ModemLog();
            EXPECT_EQ(rig.ModemLog().find("< +++"), std::string::npos) << rig.ModemLog();
            break;
        }
        case ExtraCheck::kClockAtThirdMarker:
            EXPECT_EQ(testing_support::ReportedTime(run.Output()), testing_support::LessHours(rig.Marker(2), 5))
                << run.Output() << rig.ModemLog();
            break;
    }
}

const FaultCase kFaultCases[] = {
    {"CarrierLostMidCall", {"--scenario", "drop"}, nullptr, nullptr, Action::kNone, 0,
     "\nNO CARRIER\r\n+Call duration: [0-9.]+ seconds\\.\n", false, ExtraCheck::kModemHungUpInCommandMode},
    {"EscapeCancelsTheCall", {"--connect-delay", "20"}, nullptr, "Press Escape to Cancel\n", Action::kEscape, 0,
     "Press Escape to Cancel\nCall cancelled\n\nCall duration: [0-9.]+ seconds\\.\n", false, ExtraCheck::kModemHungUp},
    // Shown to be no Escape by the call that goes on to set the clock.
    {"ACursorKeyIsNoEscape", {"--utc", "2026-12-23 17:05:00"}, nullptr, "Press Escape to Cancel\n",
     Action::kCursorKey, 0,
     "The OLD date was: 12-23-2026\n[^\n]+from 1 agreeing marker\\.\n\nCall duration: [0-9.]+ seconds\\.\n", true,
     ExtraCheck::kClockAtThirdMarker},
    {"EmulatorGoneMidCall", {"--connect-delay", "20"}, nullptr, "Press Escape to Cancel\n", Action::kKillModem, 0,
     "Press Escape to Cancel\nSomething went wrong!\nverevo: [^\n]+/modem: the line has gone away \\(hang-up or device "
     "removed\\)\n",
     false},
    {"CtrlCInTheInitWait", {"--scenario", "silent"}, nullptr, "ATE1V1X4   ", Action::kCtrlC, 0,
     "ATE1V1X4   \\*Break\\*\n", false},
    {"CtrlCInTheCallLoop", {"--connect-delay", "20"}, nullptr, "Press Escape to Cancel\n", Action::kCtrlC, 0,
     "Press Escape to Cancel\n\\*Break\\*\n", false, ExtraCheck::kModemHungUp},
    {"CtrlCDuringAPause", {}, "COM1\r\nMI ATZ~|\r\nTL 20000\r\n", "... ATZ", Action::kCtrlC, 0,
     "\\.\\.\\. ATZ\\*Break\\*\n", false},
    {"CtrlCAfterTheClockIsSet", {}, nullptr, "The OLD date was", Action::kCtrlC, 0, "\\*Break\\*\n", true,
     ExtraCheck::kModemHungUp},
    {"TermDuringTheCall", {"--connect-delay", "20"}, nullptr, "Press Escape to Cancel\n", Action::kSignal, 143,
     "Press Escape to Cancel\n", false, ExtraCheck::kModemHungUp},
    // Ctrl+\ and the user signals end the run as SIGTERM does, with their own status.
    {"QuitDuringTheCall", {"--connect-delay", "20"}, nullptr, "Press Escape to Cancel\n", Action::kSignal, 128 + SIGQUIT,
     "Press Escape to Cancel\n", false, ExtraCheck::kModemHungUp, SIGQUIT},
    {"QuitKeyDuringTheCall", {"--connect-delay", "20"}, nullptr, "Press Escape to Cancel\n", Action::kQuitKey,
     128 + SIGQUIT, "Press Escape to Cancel\n", false, ExtraCheck::kModemHungUp},
    {"User1DuringTheCall", {"--connect-delay", "20"}, nullptr, "Press Escape to Cancel\n", Action::kSignal,
     128 + SIGUSR1, "Press Escape to Cancel\n", false, ExtraCheck::kModemHungUp, SIGUSR1},
    {"User2DuringTheCall", {"--connect-delay", "20"}, nullptr, "Press Escape to Cancel\n", Action::kSignal,
     128 + SIGUSR2, "Press Escape to Cancel\n", false, ExtraCheck::kModemHungUp, SIGUSR2},
    {"User1DuringAPause", {}, "COM1\r\nMI ATZ~|\r\nTL 20000\r\n", "... ATZ", Action::kSignal, 128 + SIGUSR1,
     "\\.\\.\\. ATZ\n", false, ExtraCheck::kNone, SIGUSR1},
    {"QuitAfterTheClockIsSet", {}, nullptr, "from 1 agreeing marker.\n", Action::kSignal, 128 + SIGQUIT,
     "The OLD date was: 12-23-2026\n[^\n]+from 1 agreeing marker\\.\n", true, ExtraCheck::kModemHungUp, SIGQUIT},
    {"NoiseBetweenTheLines", {"--scenario", "noise", "--utc", "2026-12-23 17:05:00"}, nullptr, nullptr, Action::kNone, 0,
     "The OLD date was: 12-23-2026\n[^\n]+from 1 agreeing marker\\.\n\nCall duration: [0-9.]+ seconds\\.\n", true,
     ExtraCheck::kClockAtThirdMarker},
};

INSTANTIATE_TEST_SUITE_P(Table, Faults, ::testing::ValuesIn(kFaultCases),
                         [](const auto& param_info) { return std::string(param_info.param.name); });

// The one minute-long test: a modem that never answers the initialisation,
// and one that falls silent after CONNECT, side by side.
TEST(Watchdog, EndsRunsThatHangAboutAMinuteAfterTheStart) {
    Rig never_answers, silent_after_connect;
    ASSERT_TRUE(never_answers.StartModem({"--scenario", "silent", "--stay"}));
    ASSERT_TRUE(silent_after_connect.StartModem({"--scenario", "mute", "--stay"}));
    const double started = logs::MonotonicSeconds();
    Process first({VEREVO_BINARY}, never_answers.Environment(), Input::kTerminal);
    Process second({VEREVO_BINARY}, silent_after_connect.Environment(), Input::kTerminal);
    ASSERT_EQ(first.Wait(90), 0);
    // A modem that never answers its initialisation is known in 10 seconds, not at the watchdog's minute.
    const double first_took = logs::MonotonicSeconds() - started;
    ASSERT_EQ(second.Wait(90), 0);
    const double took = logs::MonotonicSeconds() - started;
    EXPECT_GT(first_took, 10.0);
    EXPECT_LT(first_took, 10.0 + testing_support::Scaled(2.0));
    EXPECT_GT(took, 59.0);
    // The hang-up after dialling: its two pauses and the modem's answer.
    EXPECT_LT(took, 60.0 + testing_support::Scaled(5.0 + 2.4));
    EXPECT_TRUE(WithoutResults(first.Output())
                    .ends_with("Initializing Modem  ... ATZ   ATE1V1X4   \nThe modem on " + never_answers.Link() +
                               " did not answer OK to ATZ|ATE1V1X4| within 10 seconds.\n"))
        << first.Output();
    EXPECT_TRUE(WithoutResults(second.Output()).ends_with("Press Escape to Cancel\nERROR: TIMEOUT!\n")) << second.Output();
    ExpectCleanEnd(never_answers, first, false, true);
    ExpectCleanEnd(silent_after_connect, second, false, true);
    // The call that was dialled is hung up as after a call; the one that never got so far sends nothing more.
    const std::string log = silent_after_connect.ModemLog();
    EXPECT_NE(log.find("< ATH\\r", log.find("< +++")), std::string::npos) << log;
    EXPECT_EQ(never_answers.ModemLog().find("< +++"), std::string::npos);
}

}  // namespace

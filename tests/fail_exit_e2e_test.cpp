// --fail-exit on the real program against the emulator: each way a call ends,
// once without the flag (the statuses as always) and once with it (a status
// of its own for every run that did not set the clock).
#include <signal.h>

#include <gtest/gtest.h>


#include <ostream>
#include <string>
#include <tuple>
#include <vector>

#include "process.h"
#include "result_lines.h"
#include "rig.h"
#include "waiting.h"

namespace {

using testing_support::Input;
using testing_support::Process;
using testing_support::Rig;
using testing_support::WithoutResults;

enum class Action { kNone, kEscape, kCtrlC, kTerminate };

struct WayOut {
    const char* name;
    std::vector<std::string> modem;  // emulator options
    std::string clock;               // VEREVO_CLOCK; {dir} is the rig's directory
    Action action;                   // once "Press Escape to Cancel" is shown
    int status;                      // without --fail-exit
    int fail_exit_status;            // with it
    const char* ending;              // how the output ends
    bool dialled;                    // whether the dial command reached the modem
};

void PrintTo(const WayOut& c, std::ostream* out) { *out << c.name; }

std::string WithDirectory(std::string text, const std::string& dir) {
    const size_t at = text.find("{dir}");
    return at == std::string::npos ? text : text.replace(at, 5, dir);
}

class FailExitCall : public ::testing::TestWithParam<std::tuple<WayOut, bool>> {};

TEST_P(FailExitCall, EndsWithItsStatus) {
    const auto& [c, flag] = GetParam();
    Rig rig;
    ASSERT_TRUE(rig.StartModem(c.modem));
    auto env = rig.Environment();
    env["VEREVO_CLOCK"] = WithDirectory(c.clock, rig.Directory());
    std::vector<std::string> argv{VEREVO_BINARY};
    if (flag) argv.push_back("--fail-exit");
    Process run(argv, env, Input::kTerminal);
    if (c.action != Action::kNone) {
        ASSERT_TRUE(run.WaitForOutput("Press Escape to Cancel\n", 20)) << run.Output();
        // Acted on once the modem has the dial command, so that the call is really under way.
        testing_support::WaitUntil([&] { return rig.ModemLog().find("< ATDT") != std::string::npos; }, 10);
    }
    switch (c.action) {
        case Action::kNone: break;
        case Action::kEscape: run.Type("\x1b"); break;
        case Action::kCtrlC: run.Type("\x03"); break;
        case Action::kTerminate: run.Signal(SIGTERM); break;
    }
    // The watchdog's cases take a minute.
    EXPECT_EQ(run.Wait(90), flag ? c.fail_exit_status : c.status) << run.Output();
    std::string ending = c.ending;
    for (size_t at; (at = ending.find("{dir}")) != std::string::npos;) ending.replace(at, 5, rig.Directory());
    EXPECT_TRUE(WithoutResults(run.Output()).ends_with(ending)) << run.Output();
    rig.StopModem();
    EXPECT_EQ(rig.ModemLog().find("< ATDT") != std::string::npos, c.dialled) << rig.ModemLog();
}

const WayOut kWaysOut[] = {
    {"ClockSet", {}, "virtual", Action::kNone, 0, 0, " seconds.\n", true},
    {"Busy", {"--scenario", "busy"}, "virtual", Action::kNone, 0, 10, " seconds.\n", true},
    {"NoCarrier", {"--scenario", "no-carrier"}, "virtual", Action::kNone, 0, 11, " seconds.\n", true},
    // A modem that refuses to hang up a call already gone: its ERROR ends the call, not the watchdog.
    {"NoCarrierThenErrorToTheHangUp", {"--scenario", "no-carrier", "--hang-up-error"}, "virtual", Action::kNone, 0,
     11, " seconds.\n", true},
    {"CarrierLost", {"--scenario", "drop"}, "virtual", Action::kNone, 0, 11, " seconds.\n", true},
    {"NoDialTone", {"--scenario", "no-dial-tone"}, "virtual", Action::kNone, 0, 12, " seconds.\n", true},
    // Answered, and then not a line of the service's time: the watchdog ends it.
    {"Timeout", {"--scenario", "mute"}, "virtual", Action::kNone, 0, 14, "ERROR: TIMEOUT!\n", true},
    // No time daemon where the setting says: a fault before anything is dialled.
    {"Fault", {}, "sock:{dir}/no-chronyd.sock", Action::kNone, 0, 15,
     "Something went wrong!\nverevo: chronyd's SOCK socket {dir}/no-chronyd.sock: No such file or directory (is "
     "refclock SOCK {dir}/no-chronyd.sock in chrony.conf, and chronyd running?)\n",
     false},
    {"Cancelled", {"--connect-delay", "20"}, "virtual", Action::kEscape, 0, 16, " seconds.\n", true},
    {"Break", {"--connect-delay", "20"}, "virtual", Action::kCtrlC, 0, 16, "*Break*\n", true},
    {"Terminated", {"--connect-delay", "20"}, "virtual", Action::kTerminate, 143, 143, "Press Escape to Cancel\n",
     true},
    {"BadClockSetting", {}, "sundial", Action::kNone, 255, 255,
     "verevo: VEREVO_CLOCK=\"sundial\": use system, virtual, sock:PATH or shm:UNIT\n", false},
};

INSTANTIATE_TEST_SUITE_P(Table, FailExitCall, ::testing::Combine(::testing::ValuesIn(kWaysOut), ::testing::Bool()),
                         [](const auto& way) {
                             return std::string(std::get<0>(way.param).name) +
                                    (std::get<1>(way.param) ? "WithFailExit" : "Without");
                         });

}  // namespace

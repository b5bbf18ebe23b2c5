// The real program ended mid-call by each signal from outside whose default
// action would end it: the run ends as SIGTERM ends it, with the terminal,
// the port's settings and the lock file restored and 128 + the signal's
// number as its status.
#include <signal.h>
#include <termios.h>

#include <gtest/gtest.h>

#include <cstring>
#include <filesystem>
#include <string>

#include "process.h"
#include "result_lines.h"
#include "rig.h"
#include "scripted_modem.h"

namespace {

using testing_support::Input;
using testing_support::Process;
using testing_support::Rig;
using testing_support::ScriptedModem;
using testing_support::WithoutResults;

constexpr const char* kConfig = "COM1\r\nMI ATZ|\r\nTL 0\r\n";

bool SameSettings(const termios& a, const termios& b) {
    return a.c_iflag == b.c_iflag && a.c_oflag == b.c_oflag && a.c_cflag == b.c_cflag && a.c_lflag == b.c_lflag &&
           std::memcmp(a.c_cc, b.c_cc, sizeof a.c_cc) == 0 && cfgetispeed(&a) == cfgetispeed(&b) &&
           cfgetospeed(&a) == cfgetospeed(&b);
}

struct Ending {
    const char* name;
    int number;
};

class EndedBySignal : public ::testing::TestWithParam<Ending> {};

TEST_P(EndedBySignal, AsSigtermWithTerminalPortAndLockRestored) {
    const Ending& c = GetParam();
    Rig rig;
    rig.WriteConfig(kConfig);
    ScriptedModem modem({});  // answers the commands and never the dial
    const termios before = modem.Settings();
    auto env = rig.Environment();
    env["VEREVO_COM1"] = modem.Device();
    Process run({VEREVO_BINARY}, env, Input::kTerminal);
    ASSERT_TRUE(run.WaitForOutput("Press Escape to Cancel\n", 20)) << run.Output();
    // All three are the program's while the call is on.
    ASSERT_TRUE(run.TerminalIsRaw());
    ASSERT_FALSE(SameSettings(modem.Settings(), before));
    ASSERT_FALSE(std::filesystem::is_empty(rig.LockDirectory()));
    run.Signal(c.number);
    EXPECT_EQ(run.Wait(10), 128 + c.number) << run.Output();
    EXPECT_TRUE(WithoutResults(run.Output()).ends_with("Press Escape to Cancel\n")) << run.Output();
    EXPECT_TRUE(run.TerminalIsCooked()) << "terminal left raw";
    EXPECT_TRUE(SameSettings(modem.Settings(), before)) << "port settings not restored";
    EXPECT_TRUE(std::filesystem::is_empty(rig.LockDirectory())) << "lock left behind";
}

INSTANTIATE_TEST_SUITE_P(
    Signals, EndedBySignal,
    ::testing::Values(Ending{"SIGTERM", SIGTERM}, Ending{"SIGHUP", SIGHUP}, Ending{"SIGQUIT", SIGQUIT},
                      Ending{"SIGUSR1", SIGUSR1}, Ending{"SIGUSR2", SIGUSR2}, Ending{"SIGABRT", SIGABRT},
                      Ending{"SIGALRM", SIGALRM},
                      Ending{"SIGVTALRM", SIGVTALRM}, Ending{"SIGXCPU", SIGXCPU}, Ending{"SIGPROF", SIGPROF},
                      Ending{"SIGIO", SIGIO}, Ending{"SIGPWR", SIGPWR}, Ending{"SIGSYS", SIGSYS},
                      Ending{"SIGSTKFLT", SIGSTKFLT}, Ending{"SIGRTMIN", SIGRTMIN},
                      Ending{"SIGRTMIN_1", SIGRTMIN + 1}, Ending{"SIGRTMAX", SIGRTMAX}),
    [](const ::testing::TestParamInfo<Ending>& ending) { return std::string(ending.param.name); });

}  // namespace

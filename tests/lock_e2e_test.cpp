// The real program's UUCP lock on the emulator's port: held for the call
// with its id, gone on every way out, refusing the port to a live owner's
// lock or to a FIFO in its place, taking a stale one, and not needed when its
// directory is unwritable.
#include <signal.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <regex>
#include <sstream>

#include "file_text.h"
#include "process.h"
#include "result_lines.h"
#include "rig.h"

namespace {

namespace fs = std::filesystem;
using testing_support::HdbLock;
using testing_support::Input;
using testing_support::Process;
using testing_support::Rig;
using testing_support::WithoutResults;

bool Empty(const std::string& directory) { return fs::is_empty(directory); }

enum class Action { kNone, kCtrlC, kTerminate, kKillModem };

struct WayOut {
    const char* name;
    std::vector<std::string> modem;
    Action action;
    int status;
    const char* ending;  // a pattern that the output ends with
};

class LockOnEveryWayOut : public ::testing::TestWithParam<WayOut> {};

TEST_P(LockOnEveryWayOut, HeldDuringTheCallAndGoneAfter) {
    const WayOut& c = GetParam();
    Rig rig;
    ASSERT_TRUE(rig.StartModem(c.modem));
    const std::string lock = rig.PortLock();
    Process run({VEREVO_BINARY}, rig.Environment(), Input::kTerminal);
    ASSERT_TRUE(run.WaitForOutput("Press Escape to Cancel\n", 20)) << run.Output();
    if (c.action != Action::kNone) {
        // The modem has not answered yet: the call is surely still on.
        EXPECT_EQ(testing_support::ReadFile(lock), HdbLock(run.Id()));
    }
    switch (c.action) {
        case Action::kNone: break;
        case Action::kCtrlC: run.Type("\x03"); break;
        case Action::kTerminate: run.Signal(SIGTERM); break;
        case Action::kKillModem: rig.Modem().Signal(SIGKILL); break;
    }
    ASSERT_EQ(run.Wait(30), c.status) << run.Output();
    EXPECT_TRUE(std::regex_search(WithoutResults(run.Output()), std::regex(std::string(c.ending) + "$")))
        << run.Output();
    EXPECT_TRUE(Empty(rig.LockDirectory())) << "lock left behind";
}

INSTANTIATE_TEST_SUITE_P(
    Lock, LockOnEveryWayOut,
    ::testing::Values(
        WayOut{"WholeCall", {}, Action::kNone, 0, " seconds\\.\n"},
        WayOut{"LineGoneAway", {"--connect-delay", "20"}, Action::kKillModem, 0,
               "Something went wrong!\nverevo: [^\n]+/modem: the line has gone away \\(hang-up or device removed\\)\n"},
        WayOut{"CtrlC", {"--connect-delay", "20"}, Action::kCtrlC, 0, "\\*Break\\*\n"},
        WayOut{"Sigterm", {"--connect-delay", "20"}, Action::kTerminate, 143, "Press Escape to Cancel\n"}),
    [](const ::testing::TestParamInfo<WayOut>& way) { return std::string(way.param.name); });

class Lock : public ::testing::Test {
protected:
    void SetUp() override { ASSERT_TRUE(rig_.StartModem()); }
    Rig rig_;
};

TEST_F(Lock, ALiveOwnersLockRefusesThePortAsABusyPortDoes) {
    const std::string lock = rig_.PortLock();
    std::ofstream(lock) << HdbLock(getpid());
    Process run({VEREVO_BINARY}, rig_.Environment());
    EXPECT_EQ(run.Wait(10), 0);
    EXPECT_TRUE(WithoutResults(run.Output()).ends_with("in effect.\n\nSomething went wrong!\nverevo: " + rig_.Link() +
                                       ": in use by process " + std::to_string(getpid()) + " (lock " + lock + ")\n"))
        << run.Output();
    EXPECT_NE(rig_.Trace().find(lock), std::string::npos) << rig_.Trace();
    EXPECT_NE(rig_.Trace().find("process " + std::to_string(getpid())), std::string::npos) << rig_.Trace();
    EXPECT_EQ(testing_support::ReadFile(lock), HdbLock(getpid()));  // the owner's lock stays
    EXPECT_EQ(rig_.ModemLog().find("\n< "), std::string::npos) << rig_.ModemLog();
    EXPECT_TRUE(rig_.PortIsFree());
}

// Anyone may make a FIFO under the lock's name in a shared lock directory:
// the run refuses the port at once instead of waiting for a writer for ever,
// and leaves the FIFO, the terminal and the port as they were.
TEST_F(Lock, AFifoUnderTheLocksNameRefusesThePortAtOnce) {
    const std::string lock = rig_.PortLock();
    fs::create_directory(rig_.LockDirectory());
    ASSERT_EQ(mkfifo(lock.c_str(), 0644), 0);
    Process run({VEREVO_BINARY}, rig_.Environment(), Input::kTerminal);
    EXPECT_EQ(run.Wait(10), 0);
    EXPECT_TRUE(WithoutResults(run.Output()).ends_with("in effect.\n\nSomething went wrong!\nverevo: " + rig_.Link() + ": locked, its lock " +
                                       lock + " is a FIFO, not a regular file\n"))
        << run.Output();
    EXPECT_NE(rig_.Trace().find(lock + " is a FIFO"), std::string::npos) << rig_.Trace();
    EXPECT_TRUE(fs::is_fifo(lock));
    EXPECT_TRUE(run.TerminalIsCooked());
    EXPECT_EQ(rig_.ModemLog().find("\n< "), std::string::npos) << rig_.ModemLog();
    EXPECT_TRUE(rig_.PortIsFree());
}

TEST_F(Lock, AStaleLockIsTakenAndTheCallRuns) {
    const pid_t ended = fork();
    if (ended == 0) _exit(0);
    waitpid(ended, nullptr, 0);
    const std::string lock = rig_.PortLock();  // before the emulator ends and takes its link away
    std::ofstream(lock) << HdbLock(ended);
    Process run({VEREVO_BINARY}, rig_.Environment());
    EXPECT_EQ(run.Wait(30), 0);
    EXPECT_NE(run.Output().find("The current time is: "), std::string::npos) << run.Output();
    EXPECT_NE(rig_.Trace().find("removing the stale lock " + lock), std::string::npos) << rig_.Trace();
    EXPECT_TRUE(Empty(rig_.LockDirectory()));
}

TEST_F(Lock, ALockDirectoryThatCannotBeWrittenLetsTheCallRun) {
    auto env = rig_.Environment();
    env["VEREVO_LOCK_DIR"] = rig_.Directory() + "/no-such-directory";
    Process run({VEREVO_BINARY}, env);
    EXPECT_EQ(run.Wait(30), 0);
    EXPECT_NE(run.Output().find("The current time is: "), std::string::npos) << run.Output();
    EXPECT_NE(rig_.Trace().find("no UUCP lock: the lock directory " + env["VEREVO_LOCK_DIR"]), std::string::npos)
        << rig_.Trace();
}

}  // namespace

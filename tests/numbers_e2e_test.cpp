// The real program with a list of numbers, against the modem emulator: a busy
// first number, the pause, then the second; the port's lock the run's
// throughout, whether the port stays on its device or moves to another.
#include <fcntl.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include <cerrno>
#include <filesystem>
#include <string>

#include "file_text.h"
#include "process.h"
#include "rig.h"

namespace {

using testing_support::Count;
using testing_support::HdbLock;
using testing_support::Process;
using testing_support::ReadFile;
using testing_support::Rig;

const char* const kNumbers = "1-303-494-4774|1-808-335-4721";

// The port moves to a new pseudo-terminal in the pause: the first device's lock is held until the second's is
// taken, then let go.
TEST(NumbersInTurn, TheFirstBusyThenThePauseThenTheSecondSetsTheClock) {
    Rig rig;
    // It stays past the close, so that the answering one gets a pseudo-terminal of its own.
    ASSERT_TRUE(rig.StartModem({"--scenario", "busy", "--stay"}));
    const std::string first_lock = rig.PortLock();
    auto env = rig.Environment();
    env["VEREVO_DIAL"] = kNumbers;
    env["VEREVO_SAMPLES"] = "1";
    Process run({VEREVO_BINARY, "--fail-exit"}, env);
    ASSERT_TRUE(run.WaitForOutput("Call duration: ", 30)) << run.Output();
    const std::string busy = rig.ModemLog();
    EXPECT_NE(busy.find("< ATDT1-303-494-4774\\r"), std::string::npos) << busy;
    EXPECT_NE(busy.find("< ATH\\r", busy.find("< +++")), std::string::npos) << busy;
    EXPECT_EQ(ReadFile(first_lock), HdbLock(run.Id()));
    ASSERT_TRUE(rig.StartModem());
    const std::string second_lock = rig.PortLock();
    ASSERT_NE(second_lock, first_lock);
    ASSERT_TRUE(run.WaitForOutput("Dialing 1-808-335-4721, please wait...", 30)) << run.Output();
    EXPECT_EQ(ReadFile(second_lock), HdbLock(run.Id()));
    EXPECT_FALSE(std::filesystem::exists(first_lock));
    ASSERT_EQ(run.Wait(60), 0) << run.Output();
    const std::string output = run.Output();
    const size_t first = output.find("Dialing 1-303-494-4774, please wait...");
    const size_t result = output.find("\nBUSY\r\n");
    const size_t second = output.find("Dialing 1-808-335-4721, please wait...");
    ASSERT_NE(second, std::string::npos) << output;
    EXPECT_LT(first, result);
    EXPECT_LT(result, second);
    EXPECT_NE(output.find("The clock was stepped by", second), std::string::npos) << output;
    EXPECT_EQ(Count(output, "\nCall duration: "), 2) << output;
    ASSERT_EQ(rig.Modem().Wait(10), 0);
    EXPECT_NE(rig.ModemLog().find("< ATDT1-808-335-4721\\r"), std::string::npos) << rig.ModemLog();
    EXPECT_NE(rig.Trace().find("call 1 of 2 to 1-303-494-4774 ended: busy; the next number follows"),
              std::string::npos)
        << rig.Trace();
    EXPECT_TRUE(std::filesystem::is_empty(rig.LockDirectory()));
}

// The port stays on its device: its lock is the run's all through the pause, so that another program that tries
// to take the line there is refused, and the second number is dialled.
TEST(NumbersInTurn, TheLockHeldThroughThePauseRefusesAnotherProgram) {
    Rig rig;
    ASSERT_TRUE(rig.StartModem({"--scenario", "busy", "--stay"}));
    const std::string lock = rig.PortLock();
    auto env = rig.Environment();
    env["VEREVO_DIAL"] = kNumbers;
    Process run({VEREVO_BINARY, "--fail-exit"}, env);
    ASSERT_TRUE(run.WaitForOutput("Call duration: ", 30)) << run.Output();
    EXPECT_EQ(ReadFile(lock), HdbLock(run.Id()));
    // As minicom or cu begin: a lock made only where there is none.
    const int foreign = open(lock.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0644);
    const int error = errno;
    EXPECT_EQ(foreign, -1);
    EXPECT_EQ(error, EEXIST);
    if (foreign >= 0) close(foreign);
    EXPECT_EQ(run.Output().find("Dialing 1-808-335-4721"), std::string::npos) << "not in the pause";
    ASSERT_EQ(run.Wait(60), 10) << run.Output();
    EXPECT_EQ(Count(run.Output(), "\nCall duration: "), 2) << run.Output();
    EXPECT_NE(rig.ModemLog().find("< ATDT1-808-335-4721\\r"), std::string::npos) << rig.ModemLog();
    EXPECT_NE(rig.Trace().find("the lock " + lock + " held since the last close"), std::string::npos)
        << rig.Trace();
    EXPECT_TRUE(std::filesystem::is_empty(rig.LockDirectory()));
}

}  // namespace

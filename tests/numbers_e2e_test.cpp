// The real program with a list of numbers, against the modem emulator: a busy
// first number, the pause, then the second; the port's lock the run's
// throughout, whether the port stays on its device or moves to another.
#include <fcntl.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include <cerrno>
#include <filesystem>
#include <memory>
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

// Two numbers, the first busy on an emulator that stays past the close; each test begins in the pause after
// the first call, the port's lock the run's.
class NumbersInTurn : public ::testing::Test {
protected:
    void SetUp() override {
        ASSERT_TRUE(rig_.StartModem({"--scenario", "busy", "--stay"}));
        first_lock_ = rig_.PortLock();
        auto env = rig_.Environment();
        env["VEREVO_DIAL"] = "1-303-494-4774|1-808-335-4721";
        env["VEREVO_SAMPLES"] = "1";
        run_ = std::make_unique<Process>(std::vector<std::string>{VEREVO_BINARY, "--fail-exit"}, env);
        ASSERT_TRUE(run_->WaitForOutput("Call duration: ", 30)) << run_->Output();
        const std::string busy = rig_.ModemLog();
        EXPECT_NE(busy.find("< ATDT1-303-494-4774\\r"), std::string::npos) << busy;
        EXPECT_NE(busy.find("< ATH\\r"), std::string::npos) << busy;
        EXPECT_EQ(busy.find("< +++"), std::string::npos) << busy;
        EXPECT_EQ(ReadFile(first_lock_), HdbLock(run_->Id()));
    }
    Rig rig_;
    std::string first_lock_;
    std::unique_ptr<Process> run_;
};

// The port moves to a new pseudo-terminal in the pause (the busy emulator stays until the answering one has
// its own): the first device's lock is held until the second's is taken, then let go.
TEST_F(NumbersInTurn, TheFirstBusyThenThePauseThenTheSecondSetsTheClock) {
    ASSERT_TRUE(rig_.StartModem());
    const std::string second_lock = rig_.PortLock();
    ASSERT_NE(second_lock, first_lock_);
    ASSERT_TRUE(run_->WaitForOutput("Dialing 1-808-335-4721, please wait...", 30)) << run_->Output();
    EXPECT_EQ(ReadFile(second_lock), HdbLock(run_->Id()));
    EXPECT_FALSE(std::filesystem::exists(first_lock_));
    ASSERT_EQ(run_->Wait(60), 0) << run_->Output();
    const std::string output = run_->Output();
    const size_t first = output.find("Dialing 1-303-494-4774, please wait...");
    const size_t result = output.find("\nBUSY\r\n");
    const size_t second = output.find("Dialing 1-808-335-4721, please wait...");
    ASSERT_NE(second, std::string::npos) << output;
    EXPECT_LT(first, result);
    EXPECT_LT(result, second);
    EXPECT_NE(output.find("The clock was stepped by", second), std::string::npos) << output;
    EXPECT_EQ(Count(output, "\nCall duration: "), 2) << output;
    ASSERT_EQ(rig_.Modem().Wait(10), 0);
    EXPECT_NE(rig_.ModemLog().find("< ATDT1-808-335-4721\\r"), std::string::npos) << rig_.ModemLog();
    EXPECT_NE(rig_.Trace().find("call 1 of 2 to 1-303-494-4774 ended: busy; the next number follows"),
              std::string::npos)
        << rig_.Trace();
    EXPECT_TRUE(std::filesystem::is_empty(rig_.LockDirectory()));
}

// The port stays on its device: its lock is the run's all through the pause, so that another program that tries
// to take the line there is refused, and the second number is dialled.
TEST_F(NumbersInTurn, TheLockHeldThroughThePauseRefusesAnotherProgram) {
    // As minicom or cu begin: a lock made only where there is none.
    const int foreign = open(first_lock_.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0644);
    const int error = errno;
    EXPECT_EQ(foreign, -1);
    EXPECT_EQ(error, EEXIST);
    if (foreign >= 0) close(foreign);
    EXPECT_EQ(run_->Output().find("Dialing 1-808-335-4721"), std::string::npos) << "not in the pause";
    ASSERT_EQ(run_->Wait(60), 10) << run_->Output();
    EXPECT_EQ(Count(run_->Output(), "\nCall duration: "), 2) << run_->Output();
    EXPECT_NE(rig_.ModemLog().find("< ATDT1-808-335-4721\\r"), std::string::npos) << rig_.ModemLog();
    EXPECT_NE(rig_.Trace().find("the lock " + first_lock_ + " held since the last close"), std::string::npos)
        << rig_.Trace();
    EXPECT_TRUE(std::filesystem::is_empty(rig_.LockDirectory()));
}

}  // namespace

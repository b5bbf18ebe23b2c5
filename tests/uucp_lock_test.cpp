// UUCP lock files of the POSIX back end: their names and contents, taking
// them against live, stale and half-written locks, and the serial line
// holding one from the open until it is let go, across the opens of a list
// of numbers.
#include <fcntl.h>
#include <pty.h>
#include <sys/file.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/un.h>
#include <sys/wait.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <functional>

#include "platform.h"
#include "posix/uucp_lock.h"
#include "file_text.h"
#include "pseudo_terminal_line.h"
#include "temporary_directory.h"
#include "waiting.h"

namespace {

namespace fs = std::filesystem;
using platform::posix::ReleaseUucpLock;
using platform::posix::TakeUucpLock;
using platform::posix::UucpLockContent;
using platform::posix::UucpLockName;

// The id of a process that has ended and been reaped.
pid_t EndedProcess() {
    const pid_t child = fork();
    if (child == 0) _exit(0);
    waitpid(child, nullptr, 0);
    return child;
}

using TemporaryDirectory = testing_support::WithTemporaryDirectory;

TEST(UucpLockName, ThePathBelowDevWithSlashesAsUnderscores) {
    struct Case {
        const char* device;
        const char* name;
    };
    const Case cases[] = {
        {"/dev/ttyS0", "LCK..ttyS0"},
        {"/dev/pts/3", "LCK..pts_3"},
        {"/dev/verevo-none/usb/ttyX", "LCK..verevo-none_usb_ttyX"},
        {"/dev/verevo-none/../ttyUSB0", "LCK..ttyUSB0"},
        {"/tmp/verevo-none/port", "LCK..port"},  // outside /dev: the base name
    };
    for (const Case& c : cases) EXPECT_EQ(UucpLockName(c.device), c.name) << c.device;
}

using LinkedDevice = TemporaryDirectory;

TEST_F(LinkedDevice, SymbolicLinksAreResolvedFirst) {
    int master = -1, slave = -1;
    char name[256];
    ASSERT_EQ(openpty(&master, &slave, name, nullptr, nullptr), 0);
    const std::string device = name;  // /dev/pts/N
    fs::create_symlink(device, dir_ + "/modem");
    fs::create_symlink(dir_ + "/modem", dir_ + "/again");
    const std::string expected = "LCK..pts_" + device.substr(std::string("/dev/pts/").size());
    EXPECT_EQ(UucpLockName(dir_ + "/modem"), expected);
    EXPECT_EQ(UucpLockName(dir_ + "/again"), expected);
    close(master);
    close(slave);
}

TEST(UucpLockContent, TenCharactersRightAlignedAndALineFeed) {
    EXPECT_EQ(UucpLockContent(1), "         1\n");
    EXPECT_EQ(UucpLockContent(12345), "     12345\n");
    EXPECT_EQ(UucpLockContent(4194304), "   4194304\n");  // the largest Linux process id
    EXPECT_EQ(UucpLockContent(2147483647), "2147483647\n");
}

using UucpLock = TemporaryDirectory;

TEST_F(UucpLock, TakenWholeUnderItsNameAndRemovedOnRelease) {
    const std::string path = TakeUucpLock("/dev/ttyS0", dir_);
    EXPECT_EQ(path, dir_ + "/LCK..ttyS0");
    EXPECT_EQ(testing_support::ReadFile(path), UucpLockContent(getpid()));
    EXPECT_EQ(fs::status(path).permissions() & fs::perms::all,
              fs::perms::owner_read | fs::perms::owner_write | fs::perms::group_read | fs::perms::others_read);
    EXPECT_EQ(Listing(), "LCK..ttyS0 ");  // no temporary file left beside it
    ReleaseUucpLock(path);
    EXPECT_EQ(Listing(), "");
}

TEST_F(UucpLock, ALockThatIsNotOursIsLeftOnRelease) {
    const std::string path = dir_ + "/LCK..ttyS0";
    std::ofstream(path) << UucpLockContent(getppid());
    ReleaseUucpLock(path);
    EXPECT_EQ(testing_support::ReadFile(path), UucpLockContent(getppid()));
    ReleaseUucpLock("");  // no lock held: nothing to do
}

TEST_F(UucpLock, ALiveOwnerOrAFreshUnreadableLockRefusesAndAStaleOneIsTaken) {
    struct Case {
        const char* name;
        std::string contents;
        int age;  // seconds since it was written; negative: written in the future
        bool taken;
    };
    const pid_t live = getppid();
    const pid_t ended = EndedProcess();
    const Case cases[] = {
        {"a live owner", UucpLockContent(live), 0, false},
        {"a live owner, written long ago", UucpLockContent(live), 3600, false},
        {"a live owner, unpadded", std::to_string(live) + "\n", 0, false},
        {"an owner that has ended", UucpLockContent(ended), 0, true},
        {"this process's own id", UucpLockContent(getpid()), 0, true},
        {"empty, just created", "", 0, false},
        {"empty, long ago", "", 60, true},
        {"not a process id, just written", "   12ab\n", 0, false},
        {"not a process id, long ago", "   12ab\n", 60, true},
        {"not a process id, from a clock since set back", "   12ab\n", -3600, true},
        {"a binary id, long ago", std::string("\x39\x30\x00\x00", 4), 60, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const std::string path = dir_ + "/LCK..ttyS0";
        std::ofstream(path, std::ios::binary) << c.contents;
        fs::last_write_time(path, fs::file_time_type::clock::now() - std::chrono::seconds(c.age));
        if (c.taken) {
            EXPECT_EQ(TakeUucpLock("/dev/ttyS0", dir_), path);
            EXPECT_EQ(testing_support::ReadFile(path), UucpLockContent(getpid()));
        } else {
            try {
                TakeUucpLock("/dev/ttyS0", dir_);
                ADD_FAILURE() << "taken";
            } catch (const platform::Fault& fault) {
                EXPECT_STREQ(fault.what(), "Device unavailable");
                EXPECT_NE(fault.Cause().find(path), std::string::npos) << fault.Cause();
            }
            EXPECT_EQ(testing_support::ReadFile(path), c.contents);
        }
        EXPECT_EQ(Listing(), "LCK..ttyS0 ");
        fs::remove(path);
    }
}

// The lock directory is everyone's: what stands under the lock's name and is
// no regular file (a FIFO would block an open for ever) refuses the port at
// once, is named in the cause, and is left where it is.
TEST_F(UucpLock, WhatIsNotARegularFileRefusesThePortAndStays) {
    struct Case {
        const char* kind;
        std::function<void(const std::string& path)> make;
    };
    const std::string target = dir_ + "/target";
    const Case cases[] = {
        {"a FIFO", [](const std::string& path) { ASSERT_EQ(mkfifo(path.c_str(), 0644), 0); }},
        // Even one that leads to a lock of this very process, which would otherwise be taken as stale.
        {"a symbolic link", [&](const std::string& path) { fs::create_symlink(target, path); }},
        {"a directory", [](const std::string& path) { fs::create_directory(path); }},
        {"a socket",
         [](const std::string& path) {
             const int fd = socket(AF_UNIX, SOCK_STREAM, 0);
             sockaddr_un address{};
             address.sun_family = AF_UNIX;
             ASSERT_LT(path.size(), sizeof address.sun_path);
             std::snprintf(address.sun_path, sizeof address.sun_path, "%s", path.c_str());
             ASSERT_EQ(bind(fd, reinterpret_cast<const sockaddr*>(&address), sizeof address), 0);
             close(fd);
         }},
    };
    std::ofstream(target) << UucpLockContent(getpid());
    for (const Case& c : cases) {
        SCOPED_TRACE(c.kind);
        const std::string path = dir_ + "/LCK..ttyS0";
        c.make(path);
        const fs::file_type type = fs::symlink_status(path).type();
        try {
            TakeUucpLock("/dev/ttyS0", dir_);
            ADD_FAILURE() << "taken";
        } catch (const platform::Fault& fault) {
            EXPECT_STREQ(fault.what(), "Device unavailable");
            EXPECT_NE(fault.Cause().find(path + " is " + c.kind), std::string::npos) << fault.Cause();
        }
        ReleaseUucpLock(path);
        EXPECT_EQ(fs::symlink_status(path).type(), type);
        EXPECT_EQ(Listing(), "LCK..ttyS0 target ");
        fs::remove(path);
    }
    EXPECT_EQ(testing_support::ReadFile(target), UucpLockContent(getpid()));
}

TEST_F(UucpLock, TheCauseOfARefusalNamesTheOwner) {
    std::ofstream(dir_ + "/LCK..ttyS0") << UucpLockContent(getppid());
    try {
        TakeUucpLock("/dev/ttyS0", dir_);
        FAIL();
    } catch (const platform::Fault& fault) {
        EXPECT_NE(fault.Cause().find("process " + std::to_string(getppid())), std::string::npos) << fault.Cause();
    }
}

TEST_F(UucpLock, ADirectoryThatCannotBeWrittenGivesNoLockAndNoFault) {
    std::ofstream(dir_ + "/plain") << "";
    for (const std::string& directory : {dir_ + "/missing", dir_ + "/plain"}) {
        EXPECT_EQ(TakeUucpLock("/dev/ttyS0", directory), "") << directory;
    }
    EXPECT_EQ(Listing(), "plain ");
}

// The serial line through a pseudo-terminal, with its locks in a directory of the test's.
class LockedLine : public testing_support::PseudoTerminalLine {
protected:
    void SetUp() override {
        PseudoTerminalLine::SetUp();
        lock_ = dir_ + "/" + UucpLockName(device_);
    }
    void TearDown() override {
        port_.Close();
        port_.Unlock();
        PseudoTerminalLine::TearDown();
    }
    std::string lock_;
    platform::SerialPort port_;
};

using testing_support::kPortSpec;

// The close keeps the lock for the next number's open; only the end of the list lets it go.
TEST_F(LockedLine, HeldFromTheOpenUntilLetGo) {
    port_.Open(kPortSpec);
    EXPECT_EQ(testing_support::ReadFile(lock_), UucpLockContent(getpid()));
    port_.Close();
    EXPECT_EQ(testing_support::ReadFile(lock_), UucpLockContent(getpid()));
    port_.Unlock();
    EXPECT_EQ(Listing(), "");
}

// The same lock file all along: a lock removed and taken again would leave the port free for a moment.
TEST_F(LockedLine, ReopenedTheSameDeviceKeepsItsLockThroughout) {
    port_.Open(kPortSpec);
    port_.Close();
    struct stat kept{};
    ASSERT_EQ(stat(lock_.c_str(), &kept), 0);
    port_.Open(kPortSpec);
    struct stat reopened{};
    ASSERT_EQ(stat(lock_.c_str(), &reopened), 0);
    EXPECT_EQ(reopened.st_ino, kept.st_ino);
    EXPECT_EQ(Listing(), UucpLockName(device_) + " ");
}

// The port moved to another device between two numbers: the kept lock goes only once the new one is taken,
// and stays while another program holds the new device.
TEST_F(LockedLine, AnotherDevicesLockIsTakenBeforeTheKeptOneGoes) {
    port_.Open(kPortSpec);
    port_.Close();
    int master = -1, slave = -1;
    char name[256];
    ASSERT_EQ(openpty(&master, &slave, name, nullptr, nullptr), 0);
    setenv("VEREVO_COM1", name, 1);
    const std::string other_lock = dir_ + "/" + UucpLockName(name);
    std::ofstream(other_lock) << UucpLockContent(getppid());
    EXPECT_THROW(port_.Open(kPortSpec), platform::Fault);
    EXPECT_EQ(testing_support::ReadFile(lock_), UucpLockContent(getpid()));
    fs::remove(other_lock);
    port_.Open(kPortSpec);
    EXPECT_EQ(testing_support::ReadFile(other_lock), UucpLockContent(getpid()));
    EXPECT_FALSE(fs::exists(lock_));
    port_.Close();
    close(master);
    close(slave);
}

// A second modem on a second device: COM2 on a pseudo-terminal of its own, beside the fixture's COM1.
class TwoLockedLines : public LockedLine {
protected:
    void SetUp() override {
        LockedLine::SetUp();
        char name[256];
        ASSERT_EQ(openpty(&second_master_, &second_slave_, name, nullptr, nullptr), 0);
        setenv("VEREVO_COM2", name, 1);
        second_lock_ = dir_ + "/" + UucpLockName(name);
        com2_.port = 2;
    }
    void TearDown() override {
        second_.Close();
        second_.Unlock();
        close(second_master_);
        close(second_slave_);
        unsetenv("VEREVO_COM2");
        LockedLine::TearDown();
    }
    platform::SerialSettings com2_ = kPortSpec;
    platform::SerialPort second_;
    std::string second_lock_;
    int second_master_ = -1;
    int second_slave_ = -1;
};

// Each port has its own device, lock and bytes; a port on a device that another port of the program holds,
// open or kept for its next call, is refused and leaves that lock where it is.
TEST_F(TwoLockedLines, EachPortHoldsItsOwnDeviceLockAndBytes) {
    port_.Open(kPortSpec);
    second_.Open(com2_);
    EXPECT_EQ(testing_support::ReadFile(lock_), UucpLockContent(getpid()));
    EXPECT_EQ(testing_support::ReadFile(second_lock_), UucpLockContent(getpid()));

    port_.Write("one");
    second_.Write("two");
    EXPECT_EQ(ReadMaster(3), "one");
    std::string written;
    for (char c; written.size() < 3 && read(second_master_, &c, 1) == 1;) written += c;
    EXPECT_EQ(written, "two");
    ASSERT_EQ(write(master_, "A", 1), 1);
    ASSERT_EQ(write(second_master_, "BC", 2), 2);
    ASSERT_TRUE(testing_support::WaitUntil([&] { return port_.Waiting() == 1 && second_.Waiting() == 2; }, 1));
    EXPECT_EQ(port_.Read(10), "A");
    EXPECT_EQ(second_.Read(10), "BC");

    platform::SerialPort third;
    EXPECT_THROW(third.Open(com2_), platform::Fault);
    second_.Close();
    EXPECT_THROW(third.Open(com2_), platform::Fault);
    EXPECT_EQ(testing_support::ReadFile(second_lock_), UucpLockContent(getpid()));
    second_.Unlock();
    EXPECT_TRUE(port_.IsOpen());
    third.Open(com2_);
    EXPECT_EQ(testing_support::ReadFile(second_lock_), UucpLockContent(getpid()));
}

// The end of the program closes every port and lets every lock go, the one a close kept included.
TEST_F(TwoLockedLines, TheEndOfTheProgramLetsEveryPortGo) {
    EXPECT_EQ(platform::RunProgram([this] {
                  port_.Open(kPortSpec);
                  second_.Open(com2_);
                  second_.Close();
              }),
              0);
    EXPECT_FALSE(port_.IsOpen());
    EXPECT_EQ(Listing(), "");
}

TEST_F(LockedLine, RemovedWhenTheOpenFailsAfterTakingIt) {
    const int other = open(device_.c_str(), O_RDWR | O_NOCTTY);
    ASSERT_EQ(flock(other, LOCK_EX | LOCK_NB), 0);
    EXPECT_THROW(port_.Open(kPortSpec), platform::Fault);
    EXPECT_EQ(Listing(), "");
    close(other);
}

TEST_F(LockedLine, ALiveLockKeepsThePortClosed) {
    std::ofstream(lock_) << UucpLockContent(getppid());
    EXPECT_THROW(port_.Open(kPortSpec), platform::Fault);
    EXPECT_EQ(testing_support::ReadFile(lock_), UucpLockContent(getppid()));
}

}  // namespace

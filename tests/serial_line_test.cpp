// The POSIX back end's serial line through a pseudo-terminal that the test
// creates: raw bytes both ways, what waited before the open, locks, the far
// end going away, and the port's own settings back on every way out.
#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <sys/file.h>
#include <termios.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include <cstdlib>
#include <stdexcept>
#include <string>

#include "platform.h"
#include "posix/serial.h"
#include "pseudo_terminal_line.h"
#include "waiting.h"

namespace {

using testing_support::kPortSpec;

// The line with the port closed after each test, whatever the test left open.
class SerialLine : public testing_support::PseudoTerminalLine {
protected:
    void TearDown() override {
        platform::SerialClose();
        platform::SerialUnlock();
        PseudoTerminalLine::TearDown();
    }
    // What waits in the port once count bytes have arrived, or after a second without them.
    int WaitFor(int count) {
        testing_support::WaitUntil([&] { return platform::SerialWaiting() >= count; }, 1);
        return platform::SerialWaiting();
    }
};

TEST_F(SerialLine, RawEightBitBytesBothWaysAtTheSpeed) {
    platform::SerialOpen(kPortSpec);
    termios line{};
    ASSERT_EQ(tcgetattr(slave_, &line), 0);
    EXPECT_EQ(cfgetospeed(&line), static_cast<speed_t>(B1200));
    EXPECT_EQ(line.c_cflag & CSIZE, static_cast<tcflag_t>(CS8));
    EXPECT_NE(line.c_cflag & CLOCAL, 0u);
    EXPECT_EQ(line.c_cflag & (PARENB | CSTOPB | CRTSCTS), 0u);
    EXPECT_EQ(line.c_oflag & OPOST, 0u);
    EXPECT_EQ(line.c_iflag & (ICRNL | IXON | IXOFF), 0u);
    EXPECT_EQ(line.c_lflag & (ICANON | ECHO | ISIG), 0u);

    platform::SerialWriteLine("ATZ");
    platform::SerialWrite("\n\xff");
    EXPECT_EQ(ReadMaster(6), "ATZ\r\n\xff");
    const std::string reply = "\r\nOK\r\n\x1a\x00\xfe";
    ASSERT_EQ(write(master_, reply.data(), reply.size()), static_cast<ssize_t>(reply.size()));
    ASSERT_EQ(WaitFor(static_cast<int>(reply.size())), static_cast<int>(reply.size()));
    EXPECT_EQ(platform::SerialRead(3), reply.substr(0, 3));
    EXPECT_EQ(platform::SerialRead(100), reply.substr(3));
    EXPECT_EQ(platform::SerialRead(0), "");
}

TEST_F(SerialLine, WhatWaitedBeforeTheOpenIsNotThisCalls) {
    const std::string old = "\r\nOK\r\n61234 357 170500 UTC\r\n";
    ASSERT_EQ(write(master_, old.data(), old.size()), static_cast<ssize_t>(old.size()));
    pollfd arrived{slave_, POLLIN, 0};
    ASSERT_EQ(poll(&arrived, 1, 5000), 1);  // it waits in the port
    platform::SerialOpen(kPortSpec);
    EXPECT_EQ(platform::SerialWaiting(), 0);
    ASSERT_EQ(write(master_, "new", 3), 3);
    ASSERT_EQ(WaitFor(3), 3);
    EXPECT_EQ(platform::SerialRead(3), "new");
}

TEST_F(SerialLine, APortHeldByAnotherProgramIsAFault) {
    const int other = open(device_.c_str(), O_RDWR | O_NOCTTY);
    ASSERT_EQ(flock(other, LOCK_EX | LOCK_NB), 0);
    EXPECT_THROW(platform::SerialOpen(kPortSpec), platform::Fault);
    close(other);
    // Opened before the port is ours: exclusive use refuses opens after it to any user but root.
    const int again = open(device_.c_str(), O_RDWR | O_NOCTTY);
    platform::SerialOpen(kPortSpec);
    // Held now by us: another program's lock fails until the close.
    EXPECT_NE(flock(again, LOCK_EX | LOCK_NB), 0);
    platform::SerialClose();
    EXPECT_EQ(flock(again, LOCK_EX | LOCK_NB), 0);
    close(again);
}

TEST_F(SerialLine, TheOtherSideGoingAwayIsAFault) {
    platform::SerialOpen(kPortSpec);
    close(master_);
    master_ = -1;
    EXPECT_THROW(platform::SerialWaiting(), platform::Fault);
}

TEST_F(SerialLine, MissingDevicesAndPlainFilesAreRefused) {
    setenv("VEREVO_COM1", "/nonexistent/ttyX", 1);
    EXPECT_THROW(platform::SerialOpen(kPortSpec), platform::Fault);
    setenv("VEREVO_COM1", "/dev/null", 1);
    EXPECT_THROW(platform::SerialOpen(kPortSpec), platform::Fault);
    setenv("VEREVO_COM1", device_.c_str(), 1);
    platform::SerialSettings waits_for_dsr = kPortSpec;
    waits_for_dsr.dsr_wait_ms = 1000;
    EXPECT_THROW(platform::SerialOpen(waits_for_dsr), platform::Fault);
    platform::SerialSettings odd_speed = kPortSpec;
    odd_speed.speed = 1201;
    EXPECT_THROW(platform::SerialOpen(odd_speed), platform::Fault);
    platform::SerialOpen(kPortSpec);  // nothing left half-open by the refusals
}

// The port's own settings come back on every way out of a run, however it ends.
struct RunEnding {
    const char* name;
    void (*body)();
    int status;       // -1: the exception goes on to the caller
};

void OpenThePort() { platform::SerialOpen(kPortSpec); }

const RunEnding kRunEndings[] = {
    {"NormalEnd", [] { OpenThePort(); }, 0},
    {"Fault", [] { OpenThePort(); throw platform::Fault("Device I/O error", "a test's fault"); }, 255},
    {"Signal", [] { OpenThePort(); raise(SIGTERM); platform::Step(); }, 128 + SIGTERM},
    {"ProgramEnd", [] { OpenThePort(); platform::End(3); }, 3},
    {"AnyOtherException", [] { OpenThePort(); throw std::runtime_error("a flaw"); }, -1},
};

class PortRestored : public SerialLine, public ::testing::WithParamInterface<RunEnding> {};

TEST_P(PortRestored, AfterTheRun) {
    termios distinctive{};
    ASSERT_EQ(tcgetattr(slave_, &distinctive), 0);
    cfsetispeed(&distinctive, B9600);
    cfsetospeed(&distinctive, B9600);
    distinctive.c_cflag = (distinctive.c_cflag & ~CSIZE) | CS7 | PARENB | PARODD | CSTOPB | CREAD;
    distinctive.c_iflag |= IXON | ICRNL;
    distinctive.c_lflag |= ICANON | ECHO;
    ASSERT_EQ(tcsetattr(slave_, TCSANOW, &distinctive), 0);
    ASSERT_EQ(tcgetattr(slave_, &distinctive), 0);

    const RunEnding& ending = GetParam();
    if (ending.status < 0) {
        EXPECT_THROW(platform::RunProgram(ending.body), std::runtime_error);
    } else {
        EXPECT_EQ(platform::RunProgram(ending.body), ending.status);
    }
    EXPECT_FALSE(platform::posix::SerialDescriptor() >= 0) << "the port is still open";
    termios after{};
    ASSERT_EQ(tcgetattr(slave_, &after), 0);
    EXPECT_EQ(cfgetospeed(&after), cfgetospeed(&distinctive));
    EXPECT_EQ(after.c_cflag, distinctive.c_cflag);
    EXPECT_EQ(after.c_iflag, distinctive.c_iflag);
    EXPECT_EQ(after.c_oflag, distinctive.c_oflag);
    EXPECT_EQ(after.c_lflag, distinctive.c_lflag);
}

INSTANTIATE_TEST_SUITE_P(EveryWayOut, PortRestored, ::testing::ValuesIn(kRunEndings),
                         [](const auto& param_info) { return std::string(param_info.param.name); });

}  // namespace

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
#include "pseudo_terminal_line.h"
#include "waiting.h"

namespace {

using testing_support::kPortSpec;

// The line with the port closed after each test, whatever the test left open.
class SerialLine : public testing_support::PseudoTerminalLine {
protected:
    void TearDown() override {
        port_.Close();
        port_.Unlock();
        PseudoTerminalLine::TearDown();
    }
    // What waits in the port once count bytes have arrived, or after a second without them.
    int WaitFor(int count) {
        testing_support::WaitUntil([&] { return port_.Waiting() >= count; }, 1);
        return port_.Waiting();
    }
    platform::SerialPort port_;
};

TEST_F(SerialLine, RawEightBitBytesBothWaysAtTheSpeed) {
    port_.Open(kPortSpec);
    termios line{};
    ASSERT_EQ(tcgetattr(slave_, &line), 0);
    EXPECT_EQ(cfgetospeed(&line), static_cast<speed_t>(B1200));
    EXPECT_EQ(line.c_cflag & CSIZE, static_cast<tcflag_t>(CS8));
    EXPECT_NE(line.c_cflag & CLOCAL, 0u);
    EXPECT_EQ(line.c_cflag & (PARENB | CSTOPB | CRTSCTS), 0u);
    EXPECT_EQ(line.c_oflag & OPOST, 0u);
    EXPECT_EQ(line.c_iflag & (ICRNL | IXON | IXOFF), 0u);
    EXPECT_EQ(line.c_lflag & (ICANON | ECHO | ISIG), 0u);

    port_.WriteLine("ATZ");
    port_.Write("\n\xff");
    EXPECT_EQ(ReadMaster(6), "ATZ\r\n\xff");
    const std::string reply = "\r\nOK\r\n\x1a\x00\xfe";
    ASSERT_EQ(write(master_, reply.data(), reply.size()), static_cast<ssize_t>(reply.size()));
    ASSERT_EQ(WaitFor(static_cast<int>(reply.size())), static_cast<int>(reply.size()));
    EXPECT_EQ(port_.Read(3), reply.substr(0, 3));
    EXPECT_EQ(port_.Read(100), reply.substr(3));
    EXPECT_EQ(port_.Read(0), "");
}

TEST_F(SerialLine, WhatWaitedBeforeTheOpenIsNotThisCalls) {
    const std::string old = "\r\nOK\r\n61234 357 170500 UTC\r\n";
    ASSERT_EQ(write(master_, old.data(), old.size()), static_cast<ssize_t>(old.size()));
    pollfd arrived{slave_, POLLIN, 0};
    ASSERT_EQ(poll(&arrived, 1, 5000), 1);  // it waits in the port
    port_.Open(kPortSpec);
    EXPECT_EQ(port_.Waiting(), 0);
    ASSERT_EQ(write(master_, "new", 3), 3);
    ASSERT_EQ(WaitFor(3), 3);
    EXPECT_EQ(port_.Read(3), "new");
}

TEST_F(SerialLine, APortHeldByAnotherProgramIsAFault) {
    const int other = open(device_.c_str(), O_RDWR | O_NOCTTY);
    ASSERT_EQ(flock(other, LOCK_EX | LOCK_NB), 0);
    EXPECT_THROW(port_.Open(kPortSpec), platform::Fault);
    close(other);
    // Opened before the port is ours: exclusive use refuses opens after it to any user but root.
    const int again = open(device_.c_str(), O_RDWR | O_NOCTTY);
    port_.Open(kPortSpec);
    // Held now by us: another program's lock fails until the close.
    EXPECT_NE(flock(again, LOCK_EX | LOCK_NB), 0);
    port_.Close();
    EXPECT_EQ(flock(again, LOCK_EX | LOCK_NB), 0);
    close(again);
}

TEST_F(SerialLine, TheOtherSideGoingAwayIsAFault) {
    port_.Open(kPortSpec);
    close(master_);
    master_ = -1;
    EXPECT_THROW(port_.Waiting(), platform::Fault);
}

TEST_F(SerialLine, MissingDevicesAndPlainFilesAreRefused) {
    setenv("VEREVO_COM1", "/nonexistent/ttyX", 1);
    EXPECT_THROW(port_.Open(kPortSpec), platform::Fault);
    setenv("VEREVO_COM1", "/dev/null", 1);
    EXPECT_THROW(port_.Open(kPortSpec), platform::Fault);
    setenv("VEREVO_COM1", device_.c_str(), 1);
    platform::SerialSettings waits_for_dsr = kPortSpec;
    waits_for_dsr.dsr_wait_ms = 1000;
    EXPECT_THROW(port_.Open(waits_for_dsr), platform::Fault);
    platform::SerialSettings odd_speed = kPortSpec;
    odd_speed.speed = 1201;
    EXPECT_THROW(port_.Open(odd_speed), platform::Fault);
    port_.Open(kPortSpec);  // nothing left half-open by the refusals
}

// The port's own settings come back on every way out of a run, however it ends.
struct RunEnding {
    const char* name;
    void (*body)(platform::SerialPort& port);
    int status;       // -1: the exception goes on to the caller
};

void OpenThePort(platform::SerialPort& port) { port.Open(kPortSpec); }

const RunEnding kRunEndings[] = {
    {"NormalEnd", [](platform::SerialPort& port) { OpenThePort(port); }, 0},
    {"Fault", [](platform::SerialPort& port) { OpenThePort(port); throw platform::Fault("Device I/O error", "a test's fault"); }, 255},
    {"Signal", [](platform::SerialPort& port) { OpenThePort(port); raise(SIGTERM); platform::Step(); }, 128 + SIGTERM},
    {"ProgramEnd", [](platform::SerialPort& port) { OpenThePort(port); platform::End(3); }, 3},
    {"AnyOtherException", [](platform::SerialPort& port) { OpenThePort(port); throw std::runtime_error("a flaw"); }, -1},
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
    const auto body = [this, &ending] { ending.body(port_); };
    if (ending.status < 0) {
        EXPECT_THROW(platform::RunProgram(body), std::runtime_error);
    } else {
        EXPECT_EQ(platform::RunProgram(body), ending.status);
    }
    EXPECT_FALSE(port_.IsOpen()) << "the port is still open";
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

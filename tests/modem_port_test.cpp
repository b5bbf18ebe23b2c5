// The emulator binary on its pseudo-terminal, as a modem for any program:
// call after call on one emulator, each answered from its first command, at
// the speed the program set, with no backlog of the call before.
#include <fcntl.h>
#include <poll.h>
#include <termios.h>
#include <time.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include <chrono>
#include <map>
#include <regex>
#include <thread>

#include "file_text.h"
#include "process.h"
#include "rig.h"
#include "waiting.h"
#include "monotonic.h"
#include "printable.h"

namespace {

using testing_support::Process;
using testing_support::Scaled;

// The port as a program opens it: raw, at a speed of its choosing.
class Port {
public:
    explicit Port(const std::string& path, speed_t speed = B1200) : fd_(open(path.c_str(), O_RDWR | O_NOCTTY)) {
        termios raw{};
        if (fd_ >= 0 && tcgetattr(fd_, &raw) == 0) {
            cfmakeraw(&raw);
            cfsetspeed(&raw, speed);
            tcsetattr(fd_, TCSANOW, &raw);
        }
    }
    ~Port() {
        if (fd_ >= 0) close(fd_);
    }
    bool IsOpen() const { return fd_ >= 0; }
    void Write(const std::string& text) { ASSERT_EQ(write(fd_, text.data(), text.size()), static_cast<ssize_t>(text.size())); }
    // Reads until the text read matches pattern or seconds pass.
    std::string ReadUntil(const std::regex& pattern, double seconds) {
        std::string text;
        const double end = logs::MonotonicSeconds() + seconds;
        while (!std::regex_search(text, pattern) && logs::MonotonicSeconds() < end) {
            pollfd p{fd_, POLLIN, 0};
            if (poll(&p, 1, 50) <= 0) continue;
            char buffer[256];
            const ssize_t n = read(fd_, buffer, sizeof buffer);
            if (n > 0) text.append(buffer, static_cast<size_t>(n));
        }
        return text;
    }

private:
    int fd_;
};

// The emulator's log (of an emulator that stays for call after call), read as it grows.
bool WaitForLog(const testing_support::Rig& rig, const std::string& text, double seconds) {
    return testing_support::WaitUntil([&] { return rig.ModemLog().find(text) != std::string::npos; }, seconds);
}

bool WaitUntilOpenedTwice(const testing_support::Rig& rig) {
    return testing_support::WaitUntil([&] { return testing_support::Count(rig.ModemLog(), "port opened") == 2; }, 5);
}

TEST(ModemPort, NoBacklogForTheNextProgramAfterAClose) {
    // &D0 keeps the call up while nobody has the port: the service goes on, but nothing of it may be kept.
    testing_support::Rig modem;
    ASSERT_TRUE(modem.StartModem({"--stay"}));
    {
        Port first(modem.Link());
        ASSERT_TRUE(first.IsOpen());
        first.Write("ATE0&D0DT1\r");
        ASSERT_TRUE(std::regex_search(first.ReadUntil(std::regex(" UTC\r\n\\*"), 5), std::regex(" UTC\r\n\\*")));
    }
    ASSERT_TRUE(WaitForLog(modem, "dtr off ignored (&D0)", 5));
    // Long enough for lines to have been sent; a slow machine only makes the test weaker.
    std::this_thread::sleep_for(std::chrono::milliseconds(1500));
    Port second(modem.Link());
    ASSERT_TRUE(second.IsOpen());
    const std::string got = second.ReadUntil(std::regex("\\d{5} \\d{3} \\d{6} UTC\r\n\\*\r\n"), 5);
    // Everything read was sent after the reopen: the log's bytes from its last "port opened" on begin with it.
    ASSERT_TRUE(WaitUntilOpenedTwice(modem));
    const std::string text = modem.ModemLog();
    std::string sent_after;
    const std::regex sent("\\d+\\.\\d+ > (.*)\n");
    for (auto it = std::sregex_iterator(text.begin() + static_cast<long>(text.rfind("port opened")), text.end(), sent);
         it != std::sregex_iterator(); ++it) {
        sent_after += (*it)[1].str();
    }
    const std::string printable = logs::Printable(got);
    EXPECT_TRUE(sent_after.starts_with(printable)) << "read: " << printable << "\nsent after the reopen: " << sent_after;
}

// Ten programs in a row, each writing its set-up string the moment it has the
// port, as a program that does not wait for the modem does; some of them dial
// and close the port mid-call, which hangs up (&D2). Every one gets its echo
// and OK, however soon after the last close it opens.
TEST(ModemPort, TenCallsInARowEachAnsweredFromItsFirstCommand) {
    testing_support::Rig modem;
    ASSERT_TRUE(modem.StartModem({"--stay"}));
    for (int call = 0; call < 10; ++call) {
        SCOPED_TRACE("call " + std::to_string(call));
        Port port(modem.Link());
        ASSERT_TRUE(port.IsOpen());
        const std::string setup = call % 2 == 0 ? "ATZ\r" : "AT&F E1 V1\r";
        port.Write(setup);
        EXPECT_EQ(port.ReadUntil(std::regex("OK\r\n"), Scaled(3)), setup + "\r\nOK\r\n");
        if (call % 3 == 1) {
            port.Write("ATDT1\r");
            const std::string dialled = port.ReadUntil(std::regex("CONNECT 1200\r\n"), Scaled(5));
            EXPECT_EQ(dialled, "ATDT1\r\r\nCONNECT 1200\r\n");
        }
    }
}

// The program itself, twice on one emulator: the second call goes as the
// first, its set-up commands answered from the first.
TEST(ModemPort, TheProgramCallsTwiceOnOneEmulator) {
    testing_support::Rig rig;
    ASSERT_TRUE(rig.StartModem({"--stay"}));
    for (int call = 1; call <= 2; ++call) {
        SCOPED_TRACE("call " + std::to_string(call));
        Process run({VEREVO_BINARY}, rig.Environment());
        ASSERT_EQ(run.Wait(30), 0) << run.Output();
        EXPECT_FALSE(testing_support::ReportedTime(run.Output()).empty()) << run.Output();
        // This call's part of the log: both commands of the set-up string answered OK.
        ASSERT_TRUE(testing_support::WaitUntil(
            [&] { return testing_support::Count(rig.ModemLog(), "port closed") == call; }, 5));
        const std::string log = rig.ModemLog();
        const std::string part = log.substr(log.rfind("port opened"));
        const size_t dial = part.find("< ATDT");
        ASSERT_NE(dial, std::string::npos) << part;
        EXPECT_EQ(testing_support::Count(part.substr(0, dial), "> \\r\\nOK\\r\\n"), 2) << part;  // ATZ, ATE1V1X4
    }
}

// The echo and the result come at the speed the program opened the port at:
// eight times as fast at 9600 bit/s as at 1200, on one emulator.
TEST(ModemPort, TheAnswerComesAtTheSpeedThePortWasOpenedAt) {
    testing_support::Rig modem;
    ASSERT_TRUE(modem.StartModem({"--stay"}));
    std::map<int, double> took;  // bit/s: seconds from the command to the end of its answer
    for (const auto& [speed, bits_per_second] : {std::pair{B9600, 9600}, std::pair{B1200, 1200}}) {
        SCOPED_TRACE(bits_per_second);
        Port port(modem.Link(), speed);
        ASSERT_TRUE(port.IsOpen());
        const double start = logs::MonotonicSeconds();
        port.Write("AT&V\r");  // the profile: about 200 characters
        const std::string answer = port.ReadUntil(std::regex("\r\nOK\r\n$"), Scaled(5));
        took[bits_per_second] = logs::MonotonicSeconds() - start;
        ASSERT_TRUE(answer.ends_with("\r\nOK\r\n")) << answer;
        // Never sooner than its characters take at that speed.
        EXPECT_GE(took[bits_per_second], static_cast<double>(answer.size()) * 10 / bits_per_second * 0.95);
    }
    // A loose ratio: a slow machine adds the same delay to both.
    EXPECT_GT(took[1200], 3 * took[9600]) << "1200 bit/s: " << took[1200] << " s, 9600 bit/s: " << took[9600] << " s\n"
                                          << modem.ModemLog();
}

}  // namespace

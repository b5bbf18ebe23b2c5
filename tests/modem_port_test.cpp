// The emulator binary on its pseudo-terminal: a program that opens the port
// after another one closed it mid-call gets no backlog of old time codes.
#include <fcntl.h>
#include <poll.h>
#include <termios.h>
#include <time.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include <chrono>
#include <filesystem>
#include <fstream>
#include <regex>
#include <sstream>
#include <thread>

#include "process.h"
#include "monotonic.h"

namespace {

using testing_support::Process;

class Port {
public:
    explicit Port(const std::string& path) : fd_(open(path.c_str(), O_RDWR | O_NOCTTY)) {
        termios raw{};
        if (fd_ >= 0 && tcgetattr(fd_, &raw) == 0) {
            cfmakeraw(&raw);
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
        const double end = wire::MonotonicSeconds() + seconds;
        while (!std::regex_search(text, pattern) && wire::MonotonicSeconds() < end) {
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

bool WaitForLog(const std::string& path, const std::string& text, double seconds) {
    const double end = wire::MonotonicSeconds() + seconds;
    while (testing_support::ReadFile(path).find(text) == std::string::npos) {
        if (wire::MonotonicSeconds() > end) return false;
        std::this_thread::sleep_for(std::chrono::milliseconds(10));
    }
    return true;
}

TEST(ModemPort, NoBacklogForTheNextProgramAfterAClose) {
    // &D0 keeps the call up while nobody has the port: the service goes on, but nothing of it may be kept.
    char pattern[] = "/tmp/verevo-port-XXXXXX";
    ASSERT_NE(mkdtemp(pattern), nullptr);
    const std::string dir = pattern, link = dir + "/modem", log = dir + "/modem.log";
    {
        Process modem({MODEM_BINARY, "--link", link, "--log", log, "--connect-delay", "0.2", "--lifetime", "30", "--stay"}, {});
        for (int i = 0; i < 500 && !std::filesystem::is_symlink(link); ++i) {
            std::this_thread::sleep_for(std::chrono::milliseconds(2));
        }
        {
            Port first(link);
            ASSERT_TRUE(first.IsOpen());
            first.Write("ATE0&D0DT1\r");
            ASSERT_TRUE(std::regex_search(first.ReadUntil(std::regex(" UTC\r\n\\*"), 5), std::regex(" UTC\r\n\\*")));
        }
        ASSERT_TRUE(WaitForLog(log, "dtr off ignored (&D0)", 5));
        // Long enough for lines to have been sent; a slow machine only makes the test weaker.
        std::this_thread::sleep_for(std::chrono::milliseconds(1500));
        Port second(link);
        ASSERT_TRUE(second.IsOpen());
        const std::string got = second.ReadUntil(std::regex("\\d{5} \\d{3} \\d{6} UTC\r\n\\*\r\n"), 5);
        // Everything read was sent after the reopen: the log's bytes from "port opened" on begin with it.
        ASSERT_TRUE(WaitForLog(log, "port opened", 5));
        const std::string text = testing_support::ReadFile(log);
        std::string sent_after;
        const std::regex sent("\\d+\\.\\d+ > (.*)\n");
        for (auto it = std::sregex_iterator(text.begin() + static_cast<long>(text.find("port opened")), text.end(), sent);
             it != std::sregex_iterator(); ++it) {
            sent_after += (*it)[1].str();
        }
        std::string printable;
        for (char c : got) printable += c == '\r' ? std::string("\\r") : c == '\n' ? std::string("\\n") : std::string(1, c);
        EXPECT_TRUE(sent_after.starts_with(printable)) << "read: " << printable << "\nsent after the reopen: " << sent_after;
    }
    std::filesystem::remove_all(dir);
}

}  // namespace

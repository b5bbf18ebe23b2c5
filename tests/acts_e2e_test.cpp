// The real program against the emulator speaking ACTS, and both services
// across a leap second: the clock gets the second of the marker it acted on,
// '#' once the loop-back has measured the line, '*' when nothing loops back,
// never a second 60; a corrupted line is dropped; VEREVO_DIAL reaches the modem.
#include <fcntl.h>
#include <poll.h>
#include <pty.h>
#include <termios.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <cmath>
#include <cstdio>
#include <memory>
#include <regex>
#include <thread>

#include "clock_steps.h"
#include "process.h"
#include "result_lines.h"
#include "rig.h"

namespace {

using testing_support::Process;
using testing_support::Rig;
using testing_support::WithoutResults;

struct Marker {
    double at;          // monotonic, when the emulator wrote it
    std::string label;  // hhmmss, 60 for an inserted second
    char kind;          // '*' or '#'
    std::string date;   // MM-DD-YYYY, UTC
};

std::vector<Marker> Markers(const std::string& log) {
    std::vector<Marker> markers;
    const std::regex marker("(\\d+\\.\\d+) marker \\d{5} \\d{3} (\\d{6}) UTC ([*#]) utc (\\d{4})-(\\d\\d)-(\\d\\d)");
    for (auto it = std::sregex_iterator(log.begin(), log.end(), marker); it != std::sregex_iterator(); ++it) {
        const std::smatch& m = *it;
        markers.push_back({std::stod(m[1].str()), m[2].str(), m[3].str()[0], m[5].str() + "-" + m[6].str() + "-" + m[4].str()});
    }
    return markers;
}

// Seconds since 1970 of a UTC day and second (60: the next midnight's count, as a clock has no 60).
double UtcSeconds(int year, int month, int day, int hour, int minute, double second) {
    const std::chrono::sys_days days{std::chrono::year{year} / month / day};
    return static_cast<double>(days.time_since_epoch().count()) * 86400 + hour * 3600 + minute * 60 + second;
}

// One call's outcome: the moment the program set the clock to (in UTC with TZ=UTC0 in December), that
// moment's nearest second (hhmmss), and the markers, with the one it acted on: the last written before
// it set the clock. The setting has the fraction of the on-time moment, which may lie a little before the
// second when a '#' came a little early.
struct Call {
    double set_at = 0;
    std::string set;
    std::vector<Marker> markers;
    int acted = -1;
};

Call Outcome(const Rig& rig, const std::string&) {
    Call call;
    call.markers = Markers(rig.ModemLog());
    const std::vector<testing_support::ClockStep> steps = testing_support::ClockSteps(rig.Trace());
    if (steps.empty()) return call;
    call.set_at = steps[0].to;
    const unsigned long long nearest = static_cast<unsigned long long>(std::llround(call.set_at)) % 86400;
    char text[24];
    std::snprintf(text, sizeof text, "%02llu%02llu%02llu", nearest / 3600, nearest / 60 % 60, nearest % 60);
    call.set = text;
    const double at = steps[0].at;
    for (size_t i = 0; i < call.markers.size() && call.markers[i].at <= at; ++i) call.acted = static_cast<int>(i);
    return call;
}

std::map<std::string, std::string> Environment(const Rig& rig) { return rig.Environment("UTC0", "12-20-2026 09:00:00"); }

// The clock got the acted marker's second and date, to a few milliseconds, and the marker was the kind
// expected.
void ExpectRight(const Call& call, char kind, const std::string& output) {
    ASSERT_GE(call.acted, 0) << output;
    const Marker& acted = call.markers[static_cast<size_t>(call.acted)];
    const double marker_at = UtcSeconds(std::stoi(acted.date.substr(6)), std::stoi(acted.date.substr(0, 2)),
                                        std::stoi(acted.date.substr(3, 2)), std::stoi(acted.label.substr(0, 2)),
                                        std::stoi(acted.label.substr(2, 2)), std::stoi(acted.label.substr(4)));
    EXPECT_NEAR(call.set_at, marker_at, 0.05) << call.set << " for " << acted.label << "\n" << output;
    EXPECT_EQ(acted.kind, kind);
}

struct ActsCase {
    const char* name;
    std::vector<std::string> modem;
    char kind;  // the marker the clock is set at
};

class ActsCalls : public ::testing::TestWithParam<ActsCase> {};

TEST_P(ActsCalls, SetTheClockAtTheRightMarker) {
    const ActsCase& c = GetParam();
    Rig rig;
    std::vector<std::string> modem{"--service", "acts", "--utc", "2026-12-23 17:05:00"};
    modem.insert(modem.end(), c.modem.begin(), c.modem.end());
    ASSERT_TRUE(rig.StartModem(modem));
    Process run({VEREVO_BINARY}, Environment(rig));
    ASSERT_EQ(run.Wait(60), 0) << run.Output();
    const Call call = Outcome(rig, run.Output());
    ExpectRight(call, c.kind, run.Output());
    // '#' came because the echoes did.
    const std::string log = rig.ModemLog();
    if (c.kind == '#') {
        EXPECT_NE(log.find("loop-back: round trip"), std::string::npos) << log;
    }
}

const ActsCase kActsCases[] = {
    {"LoopBack", {}, '#'},
    {"LoopBackOverASlowLine", {"--line-delay", "30"}, '#'},
    {"NoiseBetweenTheLines", {"--scenario", "noise"}, '#'},
    {"NoLoopBack", {"--no-loopback"}, '*'},
};

INSTANTIATE_TEST_SUITE_P(Table, ActsCalls, ::testing::ValuesIn(kActsCases),
                         [](const auto& param_info) { return std::string(param_info.param.name); });

struct LeapCase {
    const char* name;
    const char* service;
    const char* leap;
    char kind;
    std::vector<int> starts;  // seconds after 23:59:00 on 31 December 2026 at which the service starts
};

class LeapSeconds : public ::testing::TestWithParam<LeapCase> {};

// Calls that start a second apart, side by side, so that in one of them the
// leap falls just where the clock would be set, however long the start takes.
// Each takes one marker, the third of its chain.
TEST_P(LeapSeconds, TheClockEndsRightAndNeverAtSixty) {
    const LeapCase& c = GetParam();
    std::vector<std::unique_ptr<Rig>> rigs;
    std::vector<std::unique_ptr<Process>> runs;
    for (int start : c.starts) {
        rigs.push_back(std::make_unique<Rig>());
        const std::string utc = "2026-12-31 23:59:" + std::to_string(start);
        ASSERT_TRUE(rigs.back()->StartModem({"--service", c.service, "--leap", c.leap, "--utc", utc, "--connect-delay", "0.8"}));
        auto env = Environment(*rigs.back());
        env["VEREVO_SAMPLES"] = "1";
        runs.push_back(std::make_unique<Process>(std::vector<std::string>{VEREVO_BINARY}, env));
    }
    // An inserted second: a call met 23:59:60 where it would have set the clock, and went on to the next
    // marker. A deleted one: a call set 00:00:00, the second after the one left out, from the chain of
    // 23:59:57, 23:59:58 and 00:00:00.
    bool across = false;
    for (size_t i = 0; i < runs.size(); ++i) {
        SCOPED_TRACE("start 23:59:" + std::to_string(c.starts[i]));
        ASSERT_EQ(runs[i]->Wait(60), 0) << runs[i]->Output();
        const Call call = Outcome(*rigs[i], runs[i]->Output());
        ExpectRight(call, c.kind, runs[i]->Output());
        if (std::string(c.leap) == "delete") {
            across = across || call.set == "000000";
        } else if (call.acted >= 1) {
            const Marker& before = call.markers[static_cast<size_t>(call.acted) - 1];
            across = across || (before.label == "235960" && before.kind == c.kind);
        }
    }
    EXPECT_TRUE(across) << "no call met the leap where it would have set the clock";
}

const LeapCase kLeapCases[] = {
    {"UsnoInserted", "usno", "insert", '*', {54, 55, 56, 57}},
    {"UsnoDeleted", "usno", "delete", '*', {54, 55, 56, 57}},
    {"ActsInserted", "acts", "insert", '#', {48, 49, 50, 51, 52, 53}},
    {"ActsDeleted", "acts", "delete", '#', {48, 49, 50, 51, 52, 53}},
};

INSTANTIATE_TEST_SUITE_P(Table, LeapSeconds, ::testing::ValuesIn(kLeapCases),
                         [](const auto& param_info) { return std::string(param_info.param.name); });

// A line between the program and the emulator that corrupts the MJD of the
// first '#' line: the line after the third '*' line, since the program echoes
// each of them and the service then measures the line. Every byte is passed
// on as it comes, so that the markers arrive on time and at the line's pace.
class CorruptingLine {
public:
    explicit CorruptingLine(const std::string& modem_link) {
        modem_ = open(modem_link.c_str(), O_RDWR | O_NOCTTY | O_NONBLOCK);
        char name[128];
        if (modem_ < 0 || openpty(&master_, &slave_, name, nullptr, nullptr) != 0) return;
        port_ = name;
        for (int fd : {modem_, slave_}) {
            termios raw{};
            tcgetattr(fd, &raw);
            cfmakeraw(&raw);
            tcsetattr(fd, TCSANOW, &raw);
        }
        relay_ = std::thread([this] { Relay(); });
    }
    ~CorruptingLine() {
        stop_ = true;
        if (relay_.joinable()) relay_.join();
        for (int fd : {modem_, master_, slave_}) {
            if (fd >= 0) close(fd);
        }
    }
    const std::string& Port() const { return port_; }

private:
    void Relay() {
        int stars = 0;                  // lines of the form ended by '*' so far
        size_t column = 0;              // of the next byte in its line, from 0
        bool corrupted = false;
        while (!stop_) {
            pollfd fds[2] = {{modem_, POLLIN, 0}, {master_, POLLIN, 0}};
            if (poll(fds, 2, 20) <= 0) continue;
            char buffer[256];
            if ((fds[1].revents & POLLIN) != 0) {
                const ssize_t n = read(master_, buffer, sizeof buffer);
                if (n > 0) [[maybe_unused]] ssize_t w = write(modem_, buffer, static_cast<size_t>(n));
            }
            if ((fds[0].revents & POLLIN) == 0) continue;
            const ssize_t n = read(modem_, buffer, sizeof buffer);
            for (ssize_t i = 0; i < n; ++i) {
                char& byte = buffer[i];
                if (byte == '*' && column == 49) ++stars;
                if (stars == 3 && !corrupted && column == 4) {
                    byte = byte == '9' ? '0' : static_cast<char>(byte + 1);  // the MJD's last digit: no longer the date's day
                    corrupted = true;
                }
                column = byte == '\n' ? 0 : column + 1;
            }
            if (n > 0) [[maybe_unused]] ssize_t w = write(master_, buffer, static_cast<size_t>(n));
        }
    }

    int modem_ = -1, master_ = -1, slave_ = -1;
    std::string port_;
    std::atomic<bool> stop_{false};
    std::thread relay_;
};

TEST(ActsLine, ACorruptedLineIsDroppedAndTheNextSetsTheClock) {
    Rig rig;
    ASSERT_TRUE(rig.StartModem({"--service", "acts", "--utc", "2026-12-23 17:05:00"}));
    CorruptingLine line(rig.Link());
    ASSERT_FALSE(line.Port().empty());
    auto env = Environment(rig);
    env["VEREVO_COM1"] = line.Port();
    Process run({VEREVO_BINARY}, env);
    ASSERT_EQ(run.Wait(60), 0) << run.Output();
    const Call call = Outcome(rig, run.Output());
    ExpectRight(call, '#', run.Output());
    ASSERT_GE(call.acted, 1);
    EXPECT_EQ(call.markers[static_cast<size_t>(call.acted) - 1].kind, '#') << "the first '#' was not the one dropped";
}

TEST(DialString, ReachesTheModemOrIsRefusedBeforeThePortIsOpened) {
    {
        Rig rig;
        ASSERT_TRUE(rig.StartModem({"--service", "acts"}));
        auto env = Environment(rig);
        env["VEREVO_DIAL"] = "1-303-494-4774";
        Process run({VEREVO_BINARY}, env);
        ASSERT_EQ(run.Wait(60), 0) << run.Output();
        EXPECT_NE(rig.ModemLog().find("< ATDT1-303-494-4774\\r"), std::string::npos) << rig.ModemLog();
        EXPECT_NE(run.Output().find("\nDialing 1-303-494-4774, please wait...\n"), std::string::npos) << run.Output();
        EXPECT_NE(run.Output().find("The current time is: "), std::string::npos) << run.Output();
    }
    Rig rig;
    ASSERT_TRUE(rig.StartModem());
    auto env = Environment(rig);
    env["VEREVO_DIAL"] = "1-303-494-4774\rATH";
    Process run({VEREVO_BINARY}, env);
    ASSERT_EQ(run.Wait(30), 0) << run.Output();
    EXPECT_TRUE(WithoutResults(run.Output()).ends_with("in effect.\n\nSomething went wrong!\nverevo: VEREVO_DIAL: character 15 (code 13) "
                                       "is not one a number holds; a number holds digits, blanks, - ( ) , * # W P T, "
                                       "and up to four numbers are separated by |\n"))
        << run.Output();
    EXPECT_EQ(rig.ModemLog().find("ATDT"), std::string::npos);
    EXPECT_NE(rig.Trace().find("VEREVO_DIAL: character 15 (code 13)"), std::string::npos) << rig.Trace();
}

}  // namespace

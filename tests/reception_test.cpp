// Reception as a real line delivers it: whatever the kernel groups together,
// only fresh markers of whole, valid lines set the clock, each on time by its
// service's physics, none that waited in the port or came in a burst with the
// bytes before it; a program that was stopped takes markers that came after
// its resume; more than the receive buffer holds is the overflow fault; and
// the console shows the line's control codes instead of obeying them.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdio>
#include <random>
#include <vector>

#include "service_lines.h"
#include "simulated_run.h"

namespace {

using namespace testing_support;

constexpr double kCharacterTime = 10.0 / 1200.0;

struct TimedByte {
    double at;  // when its last bit has crossed the line, virtual seconds
    char byte;
};

// Sends text from at on, one byte each character time; returns when the line is free again.
double Send(std::vector<TimedByte>& line, double at, const std::string& text) {
    for (char c : text) {
        at += kCharacterTime;
        line.push_back({at, c});
    }
    return at;
}

// CONNECT, a partial line, a short line, an early marker and noise, then from
// 17:05:00 UTC on a line for each second and its marker, which arrives at
// 7.0 s plus the second's number: ten, enough for a whole call.
std::vector<TimedByte> RealisticStream() {
    std::vector<TimedByte> line;
    double at = Send(line, 5.0, "\r\nCONNECT 1200\r\n0005 UTC\r\nUSNO UTC\r\n*\x7f\x01");
    for (int k = 0; k < 10; ++k) {
        char text[40];
        std::snprintf(text, sizeof text, "49002 015 1705%02d UTC\r\n", k);
        at = Send(line, std::max(at, 6.6 + k), text);
        line.push_back({7.0 + k, '*'});
        at = Send(line, 7.0 + k, "\r\n");
    }
    return line;
}

// Every grouping of the same bytes gives a whole call: each marker read fresh
// and agreeing with the one before (a chunk holds a marker back by its line
// end at most, two character times), the clock stepped at the last of the
// eight taken after the first two to that marker's second, never from an old
// buffered line, never from a short or partial one. The kernel groups the bytes of a burst that
// arrived while the program was not reading: a chunk arrives with its last
// byte, and holds no pause of the line.
TEST(Reception, EveryGroupingOfTheBytesSetsTheRightSecond) {
    const std::vector<TimedByte> stream = RealisticStream();
    for (unsigned seed = 0; seed < 60; ++seed) {
        SCOPED_TRACE("seed " + std::to_string(seed));
        sim::Reset("01-15-1993", "11:58:30");
        Configure("COM1\r\nMI ATZ|\r\nTL 0\r\n", "EST5EDT");
        ModemAnswersOk();
        sim::PeerReply("ATH\r", "\r\nOK\r\n");
        // Seed 0 is one byte at a time; the others group them at random.
        std::mt19937 random(seed);
        std::uniform_int_distribution<size_t> length(1, seed == 0 ? 1 : 40);
        for (size_t i = 0; i < stream.size();) {
            size_t end = std::min(stream.size(), i + length(random));
            for (size_t j = i + 1; j < end; ++j) {
                if (stream[j].at - stream[j - 1].at > 1.5 * kCharacterTime) end = j;
            }
            std::string chunk;
            for (size_t j = i; j < end; ++j) chunk += stream[j].byte;
            sim::PeerSend(stream[end - 1].at, chunk);
            i = end;
        }
        const RunResult run = RunProgram();
        const auto settings = sim::ClockSettings();
        ASSERT_EQ(settings.size(), 1u) << run.console;
        EXPECT_NE(run.console.find("from 8 agreeing markers."), std::string::npos) << run.console;
        EXPECT_GE(settings[0].at, 16.0);
        EXPECT_LT(settings[0].at, 16.0 + 4 * kCharacterTime);
        // 12:05:09 and the marker's 10.03 ms, give or take the estimate's share of the chunks' hold-ups.
        EXPECT_EQ(settings[0].time.substr(0, 6), "12:05:");
        EXPECT_NEAR(std::stod(settings[0].time.substr(6)), 9.01, 2.5 * kCharacterTime) << settings[0].time;
        EXPECT_EQ(settings[0].date, "01-15-1993");
        if (seed == 0) {
            EXPECT_EQ(settings[0].time, "12:05:09.01");
        }
    }
}

// The program stopped for seconds while the service goes on: what waited
// meanwhile is thrown away, and the clock gets a marker sent after the
// resume, agreeing with one sent after it too. The call takes one marker.
TEST(Reception, AfterAStopTheClockTakesAMarkerSentAfterTheResume) {
    for (double stop : {0.3, 5.0, 17.0}) {
        SCOPED_TRACE(stop);
        sim::Reset("01-15-1993", "11:58:30");
        Configure("COM1\r\nMI ATZ|\r\nTL 0\r\n", "EST5EDT");
        sim::SetEnvironment("VEREVO_SAMPLES", "1");
        ModemAnswersOk();
        sim::PeerReply("ATH\r", "\r\nOK\r\n");
        sim::PeerSend(5.0, "\r\nCONNECT 1200\r\n");
        for (int k = 0; k < 30; ++k) {
            char text[40];
            std::snprintf(text, sizeof text, "49002 015 1705%02d UTC\r\n", k);
            sim::PeerSend(6.8 + k, text);
            sim::PeerSend(7.0 + k, "*\r\n");
        }
        // Stopped after the first line was captured, before its marker.
        sim::Suspend(6.9, stop);
        const RunResult run = RunProgram();
        const auto settings = sim::ClockSettings();
        ASSERT_EQ(settings.size(), 1u) << run.console;
        const int second = std::stoi(settings[0].time.substr(6, 2));
        EXPECT_GT(7.0 + second - 1, 6.9 + stop) << settings[0].time;
        EXPECT_NEAR(settings[0].at, 7.0 + second, 1e-3);
    }
}

using sequence::Service;

// A call of one marker on 23 January 1995 whose clock reads the service's UTC: the far end sends the
// lines of 19:30:00 on, one a second from 6.0 s, each with its on-time byte on the second, by send(at, line).
// Gives the offsets of the samples the trace shows, seconds.
template <typename Send>
std::vector<double> OneMarkerCall(int lines, const Send& send) {
    sim::Reset("01-23-1995", "19:29:54");
    Configure("COM1\r\nMI ATZ|\r\nTL 0\r\n", "GMT0");
    sim::SetEnvironment("VEREVO_SAMPLES", "1");
    ModemAnswersOk();
    sim::PeerReply("ATH\r", "\r\nOK\r\n");
    sim::PeerSend(5.0, "\r\nCONNECT 1200\r\n");
    for (int i = 0; i < lines; ++i) send(6.0 + i, i);
    RunProgram();
    std::vector<double> offsets;
    for (const std::string& line : sim::TraceLines()) {
        const size_t at = line.find(" UTC offset ");
        if (line.starts_with("marker ") && at != std::string::npos) offsets.push_back(std::stod(line.substr(at + 12)));
    }
    return offsets;
}

// A second's bytes: the line, its line end and for USNO the '*' and its own; and where its on-time byte is.
std::string SecondsBytes(Service service, int second, char marker) {
    const std::string line = ServiceLine(service, 30, second, marker) + "\r\n";
    return service == Service::kUsno ? line + "*\r\n" : line;
}
size_t OnTime(Service service, const std::string& bytes) {
    return service == Service::kUsno ? bytes.size() - 3 : OnTimeIndex(service);
}

// Each marker is taken out as its service sends it: USNO's '*' 1.7 ms after the second and a character
// to cross; ACTS's '*' advanced by the service for an assumed line, a character; ACTS's '#' advanced by the
// measured line, characters included; the European CR after either marker on the second. A marker that
// arrives on the second of the clock's reading gives that lateness as its offset. '*' counts after ten.
TEST(Reception, EachMarkerIsTakenOutByItsOwnLateness) {
    const struct {
        const char* name;
        Service service;
        char marker;
        double lateness;
    } cases[] = {
        {"UsnoStar", Service::kUsno, '*', 0.0017 + 10.0 / 1200.0},
        {"ActsStar", Service::kActs, '*', 10.0 / 1200.0},
        {"ActsHash", Service::kActs, '#', 0.0},
        {"EuropeStar", Service::kEurope, '*', 0.0},
        {"EuropeHash", Service::kEurope, '#', 0.0},
    };
    for (const auto& c : cases) {
        const std::vector<double> offsets = OneMarkerCall(12, [&c](double at, int second) {
            const std::string bytes = SecondsBytes(c.service, second, c.marker);
            PeerSendLine(at, bytes, OnTime(c.service, bytes));
        });
        ASSERT_EQ(offsets.size(), 1u) << c.name;
        EXPECT_NEAR(offsets[0], c.lateness, 1e-6) << c.name;
    }
}

// A marker whose line came with it in one read waited with it somewhere (an error-correcting modem, a
// terminal server): it counts for nothing, and a far end that sends each second's bytes at once sets no
// time at all. It counts when the byte eight places before it was read five character times (41.7 ms)
// before it.
TEST(Reception, AMarkerThatCameWithTheBytesBeforeItCountsForNothing) {
    for (const Service service : {Service::kUsno, Service::kActs, Service::kEurope}) {
        for (const double gap : {0.0, 0.040, 0.043}) {
            SCOPED_TRACE(std::to_string(static_cast<int>(service)) + " gap " + std::to_string(gap));
            const std::vector<double> offsets = OneMarkerCall(4, [service, gap](double at, int second) {
                const std::string bytes = SecondsBytes(service, second, '#');
                const size_t on_time = OnTime(service, bytes);
                sim::PeerSend(at - gap, bytes.substr(0, on_time));
                sim::PeerSend(at, bytes.substr(on_time));
            });
            const bool counts = gap > 5 * 10.0 / 1200.0;
            EXPECT_EQ(offsets.size(), counts ? 1u : 0u);
            EXPECT_EQ(sim::ClockSettings().size(), counts ? 1u : 0u);
            const std::vector<std::string> trace = sim::TraceLines();
            const bool said = std::any_of(trace.begin(), trace.end(), [](const std::string& line) {
                return line.starts_with("not on time, in a burst: ");
            });
            EXPECT_EQ(said, !counts);
        }
    }
}

// A marker read with more than three bytes already behind it waited in the port that long: it counts for
// nothing. Three, its own line end and one more, are still on time.
TEST(Reception, AMarkerWithMoreThanThreeBytesBehindItCountsForNothing) {
    for (const Service service : {Service::kUsno, Service::kActs, Service::kEurope}) {
        for (const size_t behind : {3u, 4u}) {
            SCOPED_TRACE(std::to_string(static_cast<int>(service)) + " behind " + std::to_string(behind));
            const std::vector<double> offsets = OneMarkerCall(3, [service, behind](double at, int second) {
                std::string bytes = SecondsBytes(service, second, '#');
                const size_t on_time = OnTime(service, bytes);
                if (second == 2) bytes.append(behind - (bytes.size() - 1 - on_time), '\x7f');
                PeerSendLine(at, bytes, on_time);
            });
            EXPECT_EQ(offsets.size(), behind <= 3 ? 1u : 0u);
        }
    }
}

TEST(Reception, MoreThanTheReceiveBufferHoldsIsTheOverflowFault) {
    sim::Reset("01-15-1993", "11:58:30");
    Configure();
    ModemAnswersOk();
    sim::PeerSend(5.0, "\r\nCONNECT 1200\r\n");
    sim::PeerSend(6.0, std::string(129, 'x'));
    const RunResult run = RunProgram();
    EXPECT_TRUE(run.console.ends_with("Press Escape to Cancel\nSomething went wrong!\n")) << run.console;
    EXPECT_TRUE(sim::ClockSettings().empty());
    bool named = false;
    for (const std::string& line : sim::TraceLines()) named = named || line.find("overflow") != std::string::npos;
    EXPECT_TRUE(named);
}

// Terminal commands from the line (a window title, another screen, a bell, a
// backspace, the 8-bit CSI) never act on the console: a line that holds them
// is no modem result even with BUSY in it, and is never shown; what the
// console does show of the line is in caret notation wherever it goes, a
// terminal, or a pipe or file whose log is read on one later.
TEST(Reception, TheLinesControlCodesNeverReachTheConsoleAsCommands) {
    for (bool terminal : {true, false}) {
        SCOPED_TRACE(terminal ? "terminal" : "pipe or file");
        sim::Reset("01-15-1993", "12:00:00");
        sim::SetConsoleIsTerminal(terminal);
        Configure();
        ModemAnswersOk();
        sim::PeerReply("ATDT", "\x1b]0;owned\x07\x1b[?1049h\x9b" "2J\bBUSY\x7f\r\n");
        sim::PeerSend(20.0, "\r\nBUSY\r\n");
        sim::PeerReply("ATH\r", "OK\r\n");
        const RunResult run = RunProgram();
        EXPECT_NE(run.console.find("Press Escape to Cancel\n\nBUSY\r\n\n"), std::string::npos) << run.console;
        platform::PrintLine("\x1b]0;owned\x07\x1b[?1049h\x9b" "2J\bBUSY\x7f");
        EXPECT_TRUE(sim::Console().ends_with("^[]0;owned^G^[[?1049hM-^[2J^HBUSY^?\n")) << sim::Console();
        // The program's own clear-screen sequence stays, on a terminal only; nothing after it acts.
        const std::string clear = "\x1b[H\x1b[2J";
        EXPECT_EQ(sim::Console().starts_with(clear), terminal) << run.console;
        const std::string rest = sim::Console().substr(sim::Console().starts_with(clear) ? clear.size() : 0);
        for (const char code : {'\x1b', '\x07', '\b', '\x7f', '\x9b'}) {
            EXPECT_EQ(rest.find(code), std::string::npos) << static_cast<int>(code);
        }
    }
}

}  // namespace

// Reception as a real line delivers it: whatever the kernel groups together,
// only fresh markers of whole, valid lines set the clock; a program that was
// stopped takes markers that came after its resume; more than the
// receive buffer holds is the overflow fault; and the console shows the
// line's control codes instead of obeying them.
#include <gtest/gtest.h>

#include <cstdio>
#include <random>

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
        ASSERT_EQ(settings.size(), 2u) << run.console;
        EXPECT_NE(run.console.find("from 8 agreeing markers."), std::string::npos) << run.console;
        EXPECT_GE(settings[0].at, 16.0);
        EXPECT_LT(settings[0].at, 16.0 + 4 * kCharacterTime);
        // 12:05:09 and the marker's 10.03 ms, give or take the estimate's share of the chunks' hold-ups.
        EXPECT_EQ(settings[0].time.substr(0, 6), "12:05:");
        EXPECT_NEAR(std::stod(settings[0].time.substr(6)), 9.01, 2.5 * kCharacterTime) << settings[0].time;
        EXPECT_EQ(settings[1].date, "01-15-1993");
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
        ASSERT_EQ(settings.size(), 2u) << run.console;
        const int second = std::stoi(settings[0].time.substr(6, 2));
        EXPECT_GT(7.0 + second - 1, 6.9 + stop) << settings[0].time;
        EXPECT_NEAR(settings[0].at, 7.0 + second, 1e-3);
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

// A failure text that carries terminal commands (a window title, another
// screen, a bell, a backspace, the 8-bit CSI) is shown in caret notation
// wherever the console goes: a terminal, or a pipe or file whose log is read
// on one later.
TEST(Reception, TheConsoleShowsTheLinesControlCodesInCaretNotation) {
    for (bool terminal : {true, false}) {
        SCOPED_TRACE(terminal ? "terminal" : "pipe or file");
        sim::Reset("01-15-1993", "12:00:00");
        sim::SetConsoleIsTerminal(terminal);
        Configure();
        ModemAnswersOk();
        sim::PeerReply("ATDT", "\x1b]0;owned\x07\x1b[?1049h\x9b" "2J\bBUSY\x7f\r\n");
        sim::PeerReply("ATH\r", "OK\r\n");
        const RunResult run = RunProgram();
        // The line feed of the OK line goes before it.
        EXPECT_NE(run.console.find("Press Escape to Cancel\n\n^[]0;owned^G^[[?1049hM-^[2J^HBUSY^?\r\n\n"),
                  std::string::npos)
            << run.console;
        // The program's own clear-screen sequence stays, on a terminal only; nothing after it acts.
        const std::string clear = "\x1b[H\x1b[2J";
        EXPECT_EQ(run.console.starts_with(clear), terminal) << run.console;
        const std::string rest = run.console.substr(run.console.starts_with(clear) ? clear.size() : 0);
        for (const char code : {'\x1b', '\x07', '\b', '\x7f', '\x9b'}) {
            EXPECT_EQ(rest.find(code), std::string::npos) << static_cast<int>(code);
        }
    }
}

}  // namespace

// Reception as a real line delivers it: whatever the kernel groups together,
// only fresh markers of whole, valid lines set the clock, each on time by its
// service's physics, none that waited in the port or came in a burst with the
// bytes before it; a program that was stopped takes markers that came after
// its resume; more than the receive buffer holds is the overflow fault; and
// the console shows the line's control codes instead of obeying them;
// and USNO streams taken a byte a pass, line capture and marker.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdio>
#include <random>
#include <vector>

#include "known_days.h"
#include "samples.h"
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
using sequence::TakenSample;

// A call of one marker on 23 January 1995 whose clock reads the service's UTC: the far end sends the
// lines of 19:30:00 on, one a second from 6.0 s, each with its on-time byte on the second, by send(at, line).
// Gives the samples the call took.
template <typename Send>
std::vector<TakenSample> OneMarkerCall(int lines, const Send& send) {
    sim::Reset("01-23-1995", "19:29:54");
    Configure("COM1\r\nMI ATZ|\r\nTL 0\r\n", "GMT0");
    sim::SetEnvironment("VEREVO_SAMPLES", "1");
    ModemAnswersOk();
    sim::PeerReply("ATH\r", "\r\nOK\r\n");
    sim::PeerSend(5.0, "\r\nCONNECT 1200\r\n");
    for (int i = 0; i < lines; ++i) send(6.0 + i, i);
    return RunProgram().state.samples.Taken;
}

// A second's bytes: the line, its line end and for USNO the '*' and its own; and where its on-time byte is.
std::string SecondsBytes(Service service, int second, char marker) {
    const std::string line = ServiceLine(service, 30, second, marker) + "\r\n";
    return service == sequence::kUsno ? line + "*\r\n" : line;
}
size_t OnTime(Service service, const std::string& bytes) {
    return service == sequence::kUsno ? bytes.size() - 3 : OnTimeIndex(service);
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
        {"UsnoStar", sequence::kUsno, '*', 0.0017 + 10.0 / 1200.0},
        {"ActsStar", sequence::kActs, '*', 10.0 / 1200.0},
        {"ActsHash", sequence::kActs, '#', 0.0},
        {"EuropeStar", sequence::kEurope, '*', 0.0},
        {"EuropeHash", sequence::kEurope, '#', 0.0},
    };
    for (const auto& c : cases) {
        const std::vector<TakenSample> samples = OneMarkerCall(12, [&c](double at, int second) {
            const std::string bytes = SecondsBytes(c.service, second, c.marker);
            PeerSendLine(at, bytes, OnTime(c.service, bytes));
        });
        ASSERT_EQ(samples.size(), 1u) << c.name;
        EXPECT_NEAR(samples[0].offset, c.lateness, 1e-6) << c.name;
    }
}

// An ACTS line holds "UTC" too ("UTC(NIST)"), where a USNO line's would end: the USNO reception lets it go
// without telling of a USNO second that never was, in a call that sets the clock from ACTS.
TEST(Reception, AnotherServicesLineIsNoUsnoSecond) {
    const std::vector<TakenSample> samples = OneMarkerCall(12, [](double at, int second) {
        const std::string bytes = SecondsBytes(sequence::kActs, second, '#');
        PeerSendLine(at, bytes, OnTime(sequence::kActs, bytes));
    });
    ASSERT_EQ(samples.size(), 1u);
    const std::vector<std::string> trace = sim::TraceLines();
    EXPECT_FALSE(std::any_of(trace.begin(), trace.end(), [](const std::string& line) {
        return line.starts_with("USNO second without a marker");
    }));
}

// A marker whose line came with it in one read waited with it somewhere (an error-correcting modem, a
// terminal server): it counts for nothing, and a far end that sends each second's bytes at once sets no
// time at all. It counts when the byte eight places before it was read five character times (41.7 ms)
// before it.
TEST(Reception, AMarkerThatCameWithTheBytesBeforeItCountsForNothing) {
    for (const Service service : {sequence::kUsno, sequence::kActs, sequence::kEurope}) {
        for (const double gap : {0.0, 0.040, 0.043}) {
            SCOPED_TRACE(std::string(sequence::ServiceName(service)) + " gap " + std::to_string(gap));
            const std::vector<TakenSample> samples = OneMarkerCall(4, [service, gap](double at, int second) {
                const std::string bytes = SecondsBytes(service, second, '#');
                const size_t on_time = OnTime(service, bytes);
                sim::PeerSend(at - gap, bytes.substr(0, on_time));
                sim::PeerSend(at, bytes.substr(on_time));
            });
            const bool counts = gap > 5 * 10.0 / 1200.0;
            EXPECT_EQ(samples.size(), counts ? 1u : 0u);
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
    for (const Service service : {sequence::kUsno, sequence::kActs, sequence::kEurope}) {
        for (const size_t behind : {3u, 4u}) {
            SCOPED_TRACE(std::string(sequence::ServiceName(service)) + " behind " + std::to_string(behind));
            const std::vector<TakenSample> samples = OneMarkerCall(3, [service, behind](double at, int second) {
                std::string bytes = SecondsBytes(service, second, '#');
                const size_t on_time = OnTime(service, bytes);
                if (second == 2) bytes.append(behind - (bytes.size() - 1 - on_time), '\x7f');
                PeerSendLineReadLate(at, bytes, on_time);
            });
            EXPECT_EQ(samples.size(), behind <= 3 ? 1u : 0u);
        }
    }
}

// USNO's '*' is a second's marker only when it is the one byte in the silence between its line's CR LF and
// itself, and its own CR is the next byte. Noise read as '*' a little before the real one agrees with the
// chain as well as the real one does: the second gives nothing, whichever of its '*' came first, and the
// call sets the clock from the next one. Noise after the marker's line end, where the service's silence
// lies, changes nothing.
TEST(Reception, AUsnoSecondWithAnotherByteBeforeItsStarGivesNoSample) {
    const struct {
        const char* name;
        double stray_before;  // seconds before the second at which the stray byte arrives; 0: none
        const char* stray;
        const char* at_the_second;  // what arrives on the second
        const char* noise_after;    // what arrives 50 ms later
        int first_sample;           // the second of 19:30 whose marker gives the call's one sample
    } cases[] = {
        {"AnOrdinarySecond", 0, "", "*\r\n", "", 2},
        {"NoiseAfterTheMarkersLineEnd", 0, "", "*\r\n", "\x7f*x\r\n", 2},
        {"AStrayStarBeforeTheRealOne", 0.010, "*", "*\r\n", "", 3},
        {"AStrayByteBeforeTheRealStar", 0.010, "\x7f", "*\r\n", "", 3},
        {"AStrayByteRightAfterTheStar", 0, "", "*\x7f\r\n", "", 3},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        const std::vector<TakenSample> samples = OneMarkerCall(8, [&c](double at, int second) {
            PeerSendLine(at - 0.5, ServiceLine(sequence::kUsno, 30, second) + "\r\n");
            const bool spoilt = second == 2;
            if (spoilt && c.stray_before > 0) sim::PeerSend(at - c.stray_before, c.stray);
            sim::PeerSend(at, spoilt ? c.at_the_second : "*\r\n");
            if (spoilt && *c.noise_after != '\0') sim::PeerSend(at + 0.05, c.noise_after);
        });
        ASSERT_EQ(samples.size(), 1u);
        EXPECT_NEAR(samples[0].offset, Lateness(sequence::kUsno), 1e-6);
        const TakenSample& sample = samples[0];
        EXPECT_TRUE(sample.marker == '*' && sample.line.mjd == 49740 && sample.line.hour == 19 &&
                    sample.line.minute == 30 && sample.line.second == c.first_sample);
        const std::vector<std::string> trace = sim::TraceLines();
        const bool said = std::any_of(trace.begin(), trace.end(), [](const std::string& line) {
            return line.starts_with("USNO second without a marker: ");
        });
        EXPECT_EQ(said, c.first_sample != 2);
        EXPECT_EQ(sim::ClockSettings().size(), 1u);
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

// USNO lines of a whole stream, pass by pass.

const std::string kDial = "ATDT" VEREVO_DIAL_STRING "\r";

// A USNO line of the UTC day mjd, its day of the year that of the MJD.
std::string UsnoLine(int mjd, const char* hhmmss) {
    char text[64];
    std::snprintf(text, sizeof text, "%05d %03d %s UTC\r\n", mjd, KnownDayOf(mjd).day_of_year, hhmmss);
    return text;
}

// A line and its marker, as the service sends them for one second.
std::string Marked(int mjd, const char* hhmmss) { return UsnoLine(mjd, hhmmss) + "*\r\n"; }

// Between the parts of a stream, the line waits a second.
const std::string kThen = "|";

// What the service sends after CONNECT, a part each second, each part at the
// line's pace with its last marker on the second; the program takes it a
// byte a pass. The call takes one marker: the first two parts are the lines
// of the seconds before, the chain of three whole lines that the marker that
// sets must complete.
struct StreamCase {
    const char* name;
    const char* date;      // the clock's date at the start, 12:00:00
    const char* tz;
    std::string stream;
    const char* set_time;  // nullptr: the clock is not set
    const char* set_date;
};

class TimeCodeStreams : public ::testing::TestWithParam<StreamCase> {};

TEST_P(TimeCodeStreams, CaptureAndMarker) {
    const StreamCase& c = GetParam();
    sim::Reset(c.date, "12:00:00");
    Configure("COM1\r\nMI ATZ|\r\nTL 0\r\n", c.tz);
    sim::SetEnvironment("VEREVO_SAMPLES", "1");
    ModemAnswersOk();
    sim::PeerSend(5.0, "\r\nCONNECT 1200\r\n");
    double at = 6.0;
    for (size_t from = 0; from <= c.stream.size(); at += 1.0) {
        const size_t to = std::min(c.stream.find(kThen, from), c.stream.size());
        const std::string part = c.stream.substr(from, to - from);
        PeerSendLine(at, part, part.rfind('*'));
        from = to + 1;
    }
    sim::PeerReply("ATH\r", "\r\nOK\r\n");
    const RunResult run = RunProgram();
    EXPECT_EQ(run.status, 0);
    const auto settings = sim::ClockSettings();
    if (c.set_time == nullptr) {
        EXPECT_TRUE(settings.empty());
        EXPECT_TRUE(run.console.ends_with("ERROR: TIMEOUT!\n")) << run.console;
        return;
    }
    ASSERT_EQ(settings.size(), 1u) << run.console;
    EXPECT_EQ(settings[0].time, c.set_time);
    EXPECT_EQ(settings[0].date, c.set_date);
}

// The lines of the two seconds before hhmmss (within one minute), each with its marker, as the first parts.
std::string TwoBefore(int mjd, const char* hhmmss) {
    const auto back = [hhmmss](int seconds) {
        const int ss = std::stoi(std::string(hhmmss).substr(4)) - seconds;
        return std::string(hhmmss).substr(0, 4) + static_cast<char>('0' + ss / 10) + static_cast<char>('0' + ss % 10);
    };
    return Marked(mjd, back(2).c_str()) + kThen + Marked(mjd, back(1).c_str()) + kThen;
}

// A USNO marker is read 10.03 ms after its second (the service's 1.7 ms and a character time): the clock is
// set to that fraction.
const StreamCase kStreamCases[] = {
    {"LineAndMarker", "01-15-1993", "EST5EDT", TwoBefore(49002, "170507") + Marked(49002, "170507"), "12:05:07.01",
     "01-15-1993"},
    {"MarkerBeforeAnyCaptureIsIgnored", "01-15-1993", "EST5EDT", "*\r\n" + UsnoLine(49002, "170507"), nullptr, ""},
    {"UtcBelowPosition18IsNotCaptured", "01-15-1993", "EST5EDT",
     TwoBefore(49002, "170507") + "002 015 170507 UTC\r\n*\r\n", nullptr, ""},
    {"AShortLineThenAWholeOne", "01-15-1993", "EST5EDT",
     TwoBefore(49002, "170508") + "USNO UTC\r\n9002 015 170507 UTC\r\n" + Marked(49002, "170508"), "12:05:08.01",
     "01-15-1993"},
    {"TheLastLineBeforeTheMarkerCounts", "01-15-1993", "EST5EDT",
     TwoBefore(49002, "170508") + UsnoLine(49002, "170507") + UsnoLine(49002, "170508") + "*\r\n", "12:05:08.01",
     "01-15-1993"},
    {"AnEarlyMarkerThenTheLine", "01-15-1993", "EST5EDT", TwoBefore(49002, "170507") + "*" + Marked(49002, "170507"),
     "12:05:07.01", "01-15-1993"},
    {"APartialLineAfterConnect", "01-15-1993", "EST5EDT",
     "0005 UTC\r\n*\r\n" + Marked(49002, "170507") + kThen + Marked(49002, "170508") + kThen +
         Marked(49002, "170509"),
     "12:05:09.01", "01-15-1993"},
    {"EarlyHourGoesToTheDayBefore", "01-15-1993", "EST5EDT", TwoBefore(49002, "020304") + Marked(49002, "020304"),
     "21:03:04.01", "01-14-1993"},
    {"OneDigitHour", "01-15-1993", "EST5EDT",
     Marked(49002, "135958") + kThen + Marked(49002, "135959") + kThen + Marked(49002, "140000"), "09:00:00.01",
     "01-15-1993"},
    {"MidnightBetweenCaptures", "01-15-1993", "EST5EDT",
     Marked(49003, "045958") + kThen + Marked(49003, "045959") + kThen +
         UsnoLine(49002, "045959") + UsnoLine(49003, "050000") + "*\r\n",
     "00:00:00.01", "01-16-1993"},
    {"OffsetZeroHourZero", "01-15-1993", "UTC0",
     Marked(49001, "235958") + kThen + Marked(49001, "235959") + kThen + Marked(49002, "000000"), "00:00:00.01",
     "01-15-1993"},
    {"LateHourGoesToTheDayAfter", "07-04-1993", "GMT0BST",
     Marked(49172, "231458") + kThen + Marked(49172, "231459") + kThen + Marked(49172, "231500"), "00:15:00.01",
     "07-05-1993"},
    // Fields the clock could not take, or that are no numbers: never captured, so never half set. Each comes
    // after the lines it would follow if its fields were taken as they stand.
    {"HourOutOfRange", "01-15-1993", "EST5EDT",
     Marked(49003, "045958") + kThen + Marked(49003, "045959") + kThen + Marked(49002, "290000"), nullptr, ""},
    {"MinuteOutOfRange", "01-15-1993", "EST5EDT", TwoBefore(49002, "175959") + Marked(49002, "176000"), nullptr, ""},
    {"SecondSixty", "01-15-1993", "EST5EDT", TwoBefore(49002, "235959") + Marked(49002, "235960"), nullptr, ""},
    {"LettersInTheTime", "01-15-1993", "EST5EDT", TwoBefore(49002, "170507") + "49002 015 17xx07 UTC\r\n*\r\n",
     nullptr, ""},
    {"BlankInTheMjd", "01-15-1993", "EST5EDT", TwoBefore(49002, "170507") + "49 02 015 170507 UTC\r\n*\r\n", nullptr,
     ""},
    {"LettersForTheDayOfTheYear", "01-15-1993", "EST5EDT",
     TwoBefore(49002, "170507") + "49002 xyz 170507 UTC\r\n*\r\n", nullptr, ""},
    {"DayOfTheYearZero", "01-15-1993", "EST5EDT", TwoBefore(49002, "170507") + "49002 000 170507 UTC\r\n*\r\n",
     nullptr, ""},
    {"NoBlanksBetweenTheFields", "01-15-1993", "EST5EDT",
     TwoBefore(49002, "170507") + "49002x015x170507xUTC\r\n*\r\n", nullptr, ""},
    {"MjdZero", "01-15-1993", "EST5EDT", TwoBefore(0, "170507") + Marked(0, "170507"), nullptr, ""},
    {"MjdBeyond2099", "01-15-1993", "EST5EDT", TwoBefore(99999, "170507") + Marked(99999, "170507"), nullptr, ""},
    {"TheDayBeforeTheFirstSettableDay", "01-15-1993", "EST5EDT",
     Marked(44238, "235957") + kThen + Marked(44238, "235958") + kThen + Marked(44238, "235959"), nullptr, ""},
    {"TheFirstSettableDay", "01-15-1993", "EST5EDT",
     Marked(44239, "165958") + kThen + Marked(44239, "165959") + kThen + Marked(44239, "170000"), "12:00:00.01",
     "01-01-1980"},
    // The marker after a line that fails is that line's, never the line's before, which would have agreed;
    // the chain goes on past it, the line of 00:00:00 two seconds after that of 23:59:58.
    {"TheMarkerAfterALeapSecondIsNotTheLineBefore", "01-15-1993", "EST5EDT",
     Marked(49002, "235958") + kThen + UsnoLine(49002, "235959") + Marked(49002, "235960") + kThen +
         Marked(49003, "000000") + kThen + Marked(49003, "000001") + kThen + Marked(49003, "000002"),
     "19:00:01.01", "01-15-1993"},
    {"ABadLineThenGoodOnes", "01-15-1993", "EST5EDT",
     Marked(49002, "290000") + kThen + Marked(49002, "170508") + kThen + Marked(49002, "170509") + kThen +
         Marked(49002, "170510"),
     "12:05:10.01", "01-15-1993"},
};

INSTANTIATE_TEST_SUITE_P(Table, TimeCodeStreams, ::testing::ValuesIn(kStreamCases),
                         [](const auto& param_info) { return std::string(param_info.param.name); });

}  // namespace

// The real program against what a careless or hostile user and far end bring:
// a stop of seconds mid-call, Ctrl+Z and fg in a shell, files that are not
// files, input that never ends, a line that arrives in bursts or with fields
// out of range, and a failure text full of terminal commands. The clock gets a
// fresh marker of a whole, valid line or nothing; every run ends on its own
// path, within seconds.
#include <signal.h>
#include <sys/stat.h>
#include <time.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <functional>
#include <random>
#include <regex>
#include <sstream>
#include <thread>

#include "clock_steps.h"
#include "file_text.h"
#include "process.h"
#include "result_lines.h"
#include "rig.h"
#include "scripted_modem.h"
#include "waiting.h"
#include "monotonic.h"

namespace {

using testing_support::Count;
using testing_support::WaitUntil;
using testing_support::Input;
using testing_support::LessHours;
using testing_support::Process;
using testing_support::ReportedTime;
using testing_support::ClockStep;
using testing_support::ClockSteps;
using testing_support::DateOf;
using testing_support::Rig;
using testing_support::ScriptedModem;
using testing_support::TimeOf;
using testing_support::WithoutResults;

// The usual configuration without the second command, so one OK answers it.
constexpr const char* kConfig = "COM1\r\nMI ATZ|\r\nTL 0\r\n";
// The program's zone here: EST5EDT in December.
constexpr int kEstHours = 5;

// A line of a log or trace: its monotonic time and the first group of pattern.
struct Stamped {
    double at;
    std::string value;
};

std::vector<Stamped> StampedMatches(const std::string& log, const std::string& pattern) {
    std::vector<Stamped> found;
    const std::regex line("(\\d+\\.\\d+) " + pattern);
    std::istringstream lines(log);
    std::smatch match;
    for (std::string text; std::getline(lines, text);) {
        if (std::regex_search(text, match, line) && match.position(0) == 0) {
            found.push_back({std::stod(match[1].str()), match[2].str()});
        }
    }
    return found;
}

// What the program read from the line as its trace shows it (the bytes in
// the trace's readable form), however many bytes each read brought.
std::string Received(const std::string& trace) {
    std::string received;
    std::istringstream lines(trace);
    for (std::string text; std::getline(lines, text);) {
        const size_t at = text.find(' ');
        if (at != std::string::npos && text.compare(at, 3, " < ") == 0) received += text.substr(at + 3);
    }
    return received;
}

// ---- a stop of seconds while the service goes on

// Stopped after CONNECT, before any marker (the line delay holds the
// service's bytes back a second): what waited in the port meanwhile is old,
// and the clock gets a marker that the emulator sent after the resume.
class Pause : public ::testing::TestWithParam<int> {};

TEST_P(Pause, TheClockTakesAMarkerSentAfterTheResume) {
    const int stop = GetParam();
    Rig rig;
    ASSERT_TRUE(rig.StartModem({"--line-delay", "1000", "--utc", "2026-12-23 17:05:00"}));
    auto env = rig.Environment();
    env["VEREVO_SAMPLES"] = "1";
    Process run({VEREVO_BINARY}, env);
    ASSERT_TRUE(WaitUntil([&] { return Received(rig.Trace()).find("CONNECT 1200") != std::string::npos; }, 20))
        << run.Output();
    run.Signal(SIGSTOP);
    const double stopped = logs::MonotonicSeconds();
    std::this_thread::sleep_for(std::chrono::seconds(stop));
    const double resumed = logs::MonotonicSeconds();
    run.Signal(SIGCONT);
    ASSERT_EQ(run.Wait(60), 0) << run.Output();

    const std::vector<Stamped> markers = StampedMatches(rig.ModemLog(), "marker \\d{5} \\d{3} (\\d{6}) UTC");
    const std::vector<ClockStep> set = ClockSteps(rig.Trace());
    ASSERT_EQ(set.size(), 1u) << rig.Trace();
    int while_stopped = 0;
    for (const Stamped& marker : markers) while_stopped += marker.at > stopped && marker.at < resumed;
    EXPECT_GE(while_stopped, stop - 2) << "the service did not go on while the program was stopped";
    // The marker the clock was set at: the latest one on the line when it was set, the third that agreed.
    const Stamped* used = nullptr;
    for (const Stamped& marker : markers) {
        if (marker.at <= set[0].at) used = &marker;
    }
    ASSERT_NE(used, nullptr) << rig.ModemLog();
    EXPECT_GT(used->at, resumed) << "a marker that waited in the port set the clock";
    EXPECT_LT(set[0].at - used->at, testing_support::Scaled(0.5));
    const std::string expected = LessHours(used->value, 5);
    EXPECT_EQ(TimeOf(set[0].to, kEstHours), expected.substr(0, 2) + ":" + expected.substr(2, 2) + ":" + expected.substr(4))
        << std::to_string(set[0].to);
    EXPECT_EQ(ReportedTime(run.Output()), expected) << run.Output();
}

INSTANTIATE_TEST_SUITE_P(Seconds, Pause, ::testing::Values(5, 20),
                         [](const auto& param_info) { return "Stopped" + std::to_string(param_info.param) + "s"; });

// ---- job control in an interactive shell

// Stopped by Ctrl+Z, or by a SIGSTOP that it cannot catch, then brought back with fg: the terminal is the
// shell's while the program is stopped, and the program's again after fg.
class JobControl : public ::testing::TestWithParam<bool> {};

TEST_P(JobControl, EscapeCancelsTheCallAfterAStopAndFg) {
    Rig rig;
    ASSERT_TRUE(rig.StartModem({"--connect-delay", "40", "--stay"}));
    // Without line editing the shell reads its commands in the terminal's canonical mode.
    Process shell({"/bin/bash", "--norc", "--noprofile", "--noediting", "-i"}, rig.Environment(), Input::kTerminal);
    shell.Type(std::string(VEREVO_BINARY) + "\n");
    ASSERT_TRUE(shell.WaitForOutput("Press Escape to Cancel\n", 20)) << shell.Output();
    ASSERT_TRUE(WaitUntil([&] { return shell.TerminalIsRaw(); }, 10));
    if (GetParam()) {
        shell.Type("\x1a");
    } else {
        const pid_t job = shell.ForegroundGroup();
        ASSERT_TRUE(job > 1 && job != shell.Id()) << "the program's job is not in the foreground";
        kill(-job, SIGSTOP);  // a stop the program cannot see coming
    }
    ASSERT_TRUE(shell.WaitForOutput("Stopped", 10)) << shell.Output();
    EXPECT_TRUE(WaitUntil([&] { return shell.TerminalIsCooked(); }, 10)) << "the shell's mode is not back";
    shell.Type("fg\n");
    ASSERT_TRUE(WaitUntil([&] { return shell.TerminalIsRaw(); }, 10)) << "the resumed program left the shell's mode";
    shell.Type("\x1b");
    ASSERT_TRUE(shell.WaitForOutput("Call cancelled\n\nCall duration: ", 10)) << shell.Output();
    // Keys typed before the program has given the terminal back would be its own.
    ASSERT_TRUE(shell.WaitForOutput(" seconds.\n", 20)) << shell.Output();
    ASSERT_TRUE(WaitUntil([&] { return shell.TerminalIsCooked(); }, 10));
    shell.Type("echo \"status=$?\"\n");
    ASSERT_TRUE(shell.WaitForOutput("status=0\n", 20)) << shell.Output();
    EXPECT_TRUE(rig.PortIsFree());
    shell.Type("exit\n");
    EXPECT_EQ(shell.Wait(10), 0);
}

INSTANTIATE_TEST_SUITE_P(Stops, JobControl, ::testing::Bool(),
                         [](const auto& param_info) { return param_info.param ? "CtrlZ" : "SigStop"; });

// ---- files that are not files

// Each is refused at once, as a missing configuration is: nothing blocks on
// it, and of a huge file no more than a configuration can hold is read.
struct ConfigurationCase {
    const char* name;
    std::function<void(const std::string& path)> make;
};

class ConfigurationNotAFile : public ::testing::TestWithParam<ConfigurationCase> {};

TEST_P(ConfigurationNotAFile, IsSomethingWentWrongAtOnce) {
    Rig rig;
    const std::string path = rig.Directory() + "/KX.CNF";
    std::filesystem::remove(path);
    GetParam().make(path);
    Process run({VEREVO_BINARY}, rig.Environment());
    ASSERT_EQ(run.Wait(10), 0) << run.Output();
    EXPECT_TRUE(std::regex_search(WithoutResults(run.Output()),
                                  std::regex("in effect\\.\n\nSomething went wrong!\nverevo: " + path + ": [^\n]+\n$")))
        << run.Output();
    EXPECT_NE(rig.Trace().find("KX.CNF"), std::string::npos) << rig.Trace();
    EXPECT_LT(run.PeakKilobytes(), 256 * 1024);
}

const ConfigurationCase kConfigurationCases[] = {
    {"AFifoWithoutAWriter", [](const std::string& path) { ASSERT_EQ(mkfifo(path.c_str(), 0644), 0); }},
    {"ALinkToDevZero", [](const std::string& path) { std::filesystem::create_symlink("/dev/zero", path); }},
    {"ADirectory", [](const std::string& path) { std::filesystem::create_directory(path); }},
    // Sparse: four gigabytes of zeros that take no room, one item that runs past what is read.
    {"AFourGigabyteFile", [](const std::string& path) {
         std::ofstream{path};
         std::filesystem::resize_file(path, 4ull << 30);
     }},
    {"AFiftyMegabyteLine", [](const std::string& path) {
         std::ofstream file(path, std::ios::binary);
         const std::string megabyte(1 << 20, 'x');
         for (int i = 0; i < 50; ++i) file << megabyte;
     }},
};

INSTANTIATE_TEST_SUITE_P(Table, ConfigurationNotAFile, ::testing::ValuesIn(kConfigurationCases),
                         [](const auto& param_info) { return std::string(param_info.param.name); });

// A valid configuration followed by megabytes that are never read: the call
// runs as with the configuration alone.
TEST(LargeConfiguration, WhatLiesPastTheItemsIsNeverRead) {
    Rig rig;
    std::string junk;
    for (int i = 0; junk.size() < (8u << 20); ++i) junk += "MI ATH" + std::to_string(i) + ",\x1a\"\r\n";
    rig.WriteConfig(kConfig + junk);
    ASSERT_TRUE(rig.StartModem({"--utc", "2026-12-23 17:05:00"}));
    auto env = rig.Environment();
    env["VEREVO_SAMPLES"] = "1";
    Process run({VEREVO_BINARY}, env);
    ASSERT_EQ(run.Wait(30), 0) << run.Output();
    ASSERT_EQ(rig.Modem().Wait(10), 0);
    EXPECT_EQ(ReportedTime(run.Output()), LessHours(rig.Marker(2), 5)) << run.Output();
    EXPECT_LT(run.PeakKilobytes(), 256 * 1024);
}

// A trace that cannot be had, or that fails while it is written, is said in
// one line on standard error naming the file and the reason, and the call
// goes on and sets the clock as it would have.
struct TraceCase {
    const char* name;
    std::function<std::string(const std::string& directory)> make;  // returns the path
    const char* reason = "";                                         // in the warning, when it is sure
    long file_size_limit = 0;                                        // bytes, the run's RLIMIT_FSIZE; 0: none
};

class TraceNotWritable : public ::testing::TestWithParam<TraceCase> {};

TEST_P(TraceNotWritable, IsAWarningAndTheCallGoesOn) {
    const TraceCase& c = GetParam();
    Rig rig;
    rig.WriteConfig(kConfig);
    ASSERT_TRUE(rig.StartModem({"--utc", "2026-12-23 17:05:00"}));
    const std::string path = c.make(rig.Directory());
    auto env = rig.Environment();
    env["VEREVO_TRACE"] = path;
    env["VEREVO_SAMPLES"] = "1";
    std::vector<std::string> argv{VEREVO_BINARY};
    if (c.file_size_limit > 0) {
        argv.insert(argv.begin(), {"/usr/bin/prlimit", "--fsize=" + std::to_string(c.file_size_limit)});
    }
    Process run(argv, env);
    ASSERT_EQ(run.Wait(30), 0) << run.Output();
    const std::regex warning("(^|\n)verevo: VEREVO_TRACE=" + path + ": [^\n]*" + c.reason +
                             "[^\n]*; no (more )?trace for this run\n");
    EXPECT_TRUE(std::regex_search(run.Output(), warning)) << run.Output();
    EXPECT_EQ(Count(run.Output(), "VEREVO_TRACE"), 1) << run.Output();
    ASSERT_EQ(rig.Modem().Wait(10), 0);
    EXPECT_EQ(ReportedTime(run.Output()), LessHours(rig.Marker(2), 5)) << run.Output();
}

const TraceCase kTraceCases[] = {
    {"AFifoWithoutAReader",
     [](const std::string& directory) {
         const std::string path = directory + "/trace.fifo";
         mkfifo(path.c_str(), 0644);
         return path;
     }},
    {"ADirectory", [](const std::string& directory) { return directory; }},
    {"InADirectoryThatIsNot", [](const std::string& directory) { return directory + "/none/trace.log"; }},
    {"BelowAFile", [](const std::string& directory) { return directory + "/KX.CNF/trace.log"; }},
    {"DevFull", [](const std::string&) { return std::string("/dev/full"); }},
    // Opens for root, and then every write fails; refused at the open for anyone else.
    {"ProcVersion", [](const std::string&) { return std::string("/proc/version"); },
     geteuid() == 0 ? "write: Input/output error" : ""},
    // The disk full in mid-call, as the file size limit makes it: the start of the trace is written, then a
    // write fails (and the limit's signal does not end the run).
    {"FullInMidCall", [](const std::string& directory) { return directory + "/trace.log"; }, "write: File too large",
     1024},
};

INSTANTIATE_TEST_SUITE_P(Table, TraceNotWritable, ::testing::ValuesIn(kTraceCases),
                         [](const auto& param_info) { return std::string(param_info.param.name); });
// ---- standard input that never ends

// Most of a chunk of endless keys is never read: the watchdog, the port and
// the signals keep their turn, and the memory stays small.
TEST(EndlessInput, TheCallStillSetsTheClock) {
    Rig rig;
    rig.WriteConfig(kConfig);
    ASSERT_TRUE(rig.StartModem({"--utc", "2026-12-23 17:05:00"}));
    auto env = rig.Environment();
    env["VEREVO_SAMPLES"] = "1";
    Process run({VEREVO_BINARY}, env, Input::kEndless);
    ASSERT_EQ(run.Wait(30), 0) << run.Output();
    ASSERT_EQ(rig.Modem().Wait(10), 0);
    EXPECT_EQ(ReportedTime(run.Output()), LessHours(rig.Marker(2), 5)) << run.Output();
    EXPECT_LT(run.PeakKilobytes(), 256 * 1024);
}

TEST(EndlessInput, SigtermEndsTheRunAtOnce) {
    Rig rig;
    ASSERT_TRUE(rig.StartModem({"--connect-delay", "40", "--stay"}));
    Process run({VEREVO_BINARY}, rig.Environment(), Input::kEndless);
    // Input that is no terminal is no keyboard: nobody is asked to press Escape.
    ASSERT_TRUE(run.WaitForOutput("please wait...\n", 20)) << run.Output();
    const double signalled = logs::MonotonicSeconds();
    run.Signal(SIGTERM);
    ASSERT_EQ(run.Wait(20), 143) << run.Output();
    EXPECT_LT(logs::MonotonicSeconds() - signalled, testing_support::Scaled(5.0));
    EXPECT_TRUE(WithoutResults(run.Output()).ends_with("please wait...\n")) << run.Output();
    EXPECT_TRUE(rig.PortIsFree());
}

// ---- a far end of the test's own

std::string UsnoLine(const char* mjd, const char* hhmmss) { return std::string(mjd) + " 357 " + hhmmss + " UTC\r\n"; }

// What the far end sends after the dial, in sections; the bytes go in random
// pieces of up to 24, with a short pause before each piece and a longer one
// before a section that starts a piece. A section that begins with a marker
// is written on the second: the markers go a second apart, as a service sends
// them, so that consecutive lines can agree. With bursts a piece may hold the
// end of one section and the start of the next (and is written when the
// marker in it is due), so that a marker may have waited behind the start of
// the next line or come with the end of its own, but never the last three:
// the call always has three fresh markers in a row. Without bursts each section ends a piece, so each marker is fresh.
// The last piece always ends with the last section.
std::vector<ScriptedModem::Piece> Chunked(const std::vector<std::string>& sections, unsigned seed, bool bursts) {
    constexpr double kFirstMarker = 1.0;  // seconds after the dial
    std::string stream;
    std::vector<size_t> starts;
    std::vector<double> due;  // for each section: when its marker is written, or -1
    double next_marker = kFirstMarker;
    for (const std::string& section : sections) {
        starts.push_back(stream.size());
        stream += section;
        const bool marker = section.starts_with("*");
        due.push_back(marker ? next_marker : -1);
        if (marker) next_marker += 1.0;
    }
    starts.push_back(stream.size());
    // The sections from the last but two marker on end their pieces.
    size_t always_fresh = sections.size();
    for (size_t markers = 0; always_fresh > 0 && markers < 3;) markers += due[--always_fresh] >= 0;
    std::mt19937 random(seed);
    std::uniform_int_distribution<size_t> length(1, 24);
    std::uniform_real_distribution<double> pause(0.03, 0.08);
    std::vector<ScriptedModem::Piece> pieces;
    double written = 0;  // when the previous piece was written
    for (size_t at = 0; at < stream.size();) {
        const size_t section =
            static_cast<size_t>(std::upper_bound(starts.begin(), starts.end(), at) - starts.begin()) - 1;
        const size_t limit = bursts && section < always_fresh ? starts[always_fresh] : starts[section + 1];
        const size_t size = std::min(length(random), limit - at);
        const bool section_start = starts[section] == at;
        // The last marker section that the piece holds the start of, if any, sets when it goes.
        double marker_due = -1;
        for (size_t s = section; s < sections.size() && starts[s] < at + size; ++s) {
            if (starts[s] >= at && due[s] >= 0) marker_due = due[s];
        }
        double when = written + (section_start ? 0.15 : pause(random));
        if (marker_due >= 0) {
            when = marker_due;
        } else {
            // Any other piece keeps clear of the next marker, so that nothing is sent late.
            for (size_t s = section + 1; s < sections.size(); ++s) {
                if (due[s] >= 0) {
                    when = std::max(written, std::min(when, due[s] - 0.05));
                    break;
                }
            }
        }
        pieces.push_back({when - written, stream.substr(at, size)});
        written = when;
        at += size;
    }
    return pieces;
}

struct StreamCase {
    const char* name;
    std::vector<std::string> sections;
    unsigned seed;
    bool bursts;               // pieces may run from one section into the next
    std::vector<int> seconds;  // the seconds of 17:05 UTC that the clock may be set to
};

class FarEnd : public ::testing::TestWithParam<StreamCase> {};

// The clock is set, time and date, from a whole valid line that completes a
// chain of three agreeing whole valid lines: never from a short or partial
// one, a line with a field out of range, or half; and a line that fails its
// checks starts no chain.
TEST_P(FarEnd, TheClockGetsAWholeValidLineOrNothing) {
    const StreamCase& c = GetParam();
    Rig rig;
    rig.WriteConfig(kConfig);
    ScriptedModem modem(Chunked(c.sections, c.seed, c.bursts));
    auto env = rig.Environment();
    env["VEREVO_COM1"] = modem.Device();
    env["VEREVO_SAMPLES"] = "1";
    Process run({VEREVO_BINARY}, env);
    ASSERT_EQ(run.Wait(30), 0) << run.Output();
    const std::string trace = rig.Trace();
    EXPECT_EQ(trace.find("refused"), std::string::npos) << trace;
    const std::vector<ClockStep> steps = ClockSteps(trace);
    ASSERT_EQ(steps.size(), 1u) << trace;
    EXPECT_EQ(DateOf(steps[0].to, kEstHours), "12-23-2026");
    const std::string time = TimeOf(steps[0].to, kEstHours);
    std::vector<std::string> allowed;
    for (int second : c.seconds) allowed.push_back("12:05:" + std::string(second < 10 ? "0" : "") + std::to_string(second));
    EXPECT_NE(std::find(allowed.begin(), allowed.end(), time), allowed.end()) << time;
    EXPECT_NE(run.Output().find("The current time is: " + time), std::string::npos) << run.Output();
    EXPECT_NE(run.Output().find("Call duration: "), std::string::npos) << run.Output();
}

// CONNECT, a partial line, a short one and an early marker, then a line for each second with its marker.
std::vector<std::string> RealisticStream() {
    std::vector<std::string> sections{"\r\nCONNECT 1200\r\n0005 UTC\r\n", "USNO UTC\r\n", "*"};
    for (const char* second : {"170500", "170501", "170502", "170503", "170504", "170505"}) {
        sections.push_back(UsnoLine("61397", second));
        sections.push_back("*\r\n");
    }
    return sections;
}

// A line with a field out of range and its marker, where 17:05:08 would stand, then three whole valid ones:
// the first two of them only start the chain, as they would not if the bad line had been taken for 17:05:08.
std::vector<std::string> BadThenGood(const std::string& bad) {
    return {"\r\nCONNECT 1200\r\n", bad, "*\r\n", UsnoLine("61397", "170509"), "*\r\n", UsnoLine("61397", "170510"),
            "*\r\n", UsnoLine("61397", "170511"), "*\r\n"};
}

const StreamCase kStreamCases[] = {
    {"Bursts1", RealisticStream(), 1, true, {2, 3, 4, 5}},
    {"Bursts2", RealisticStream(), 2, true, {2, 3, 4, 5}},
    {"Bursts3", RealisticStream(), 3, true, {2, 3, 4, 5}},
    {"Bursts4", RealisticStream(), 4, true, {2, 3, 4, 5}},
    {"HourTwentyNine", BadThenGood(UsnoLine("61397", "290508")), 5, false, {11}},
    {"MinuteSixty", BadThenGood(UsnoLine("61397", "176008")), 6, false, {11}},
    {"MjdZero", BadThenGood(UsnoLine("00000", "170508")), 7, false, {11}},
    {"Mjd99999", BadThenGood(UsnoLine("99999", "170508")), 8, false, {11}},
    {"LettersInTheTime", BadThenGood(UsnoLine("61397", "17xx08")), 9, false, {11}},
};

INSTANTIATE_TEST_SUITE_P(Table, FarEnd, ::testing::ValuesIn(kStreamCases),
                         [](const auto& param_info) { return std::string(param_info.param.name); });

// More than the port's receive buffer holds, waiting at once, is the overflow fault.
TEST(ReceiveBuffer, MoreThanItHoldsAtOnceIsTheOverflowFault) {
    Rig rig;
    rig.WriteConfig(kConfig);
    std::string burst = "\r\nCONNECT 1200\r\n";
    for (const char* second : {"170500", "170501", "170502", "170503", "170504", "170505", "170506"}) {
        burst += UsnoLine("61397", second) + "*\r\n";
    }
    ScriptedModem modem({{0.2, burst}});
    auto env = rig.Environment();
    env["VEREVO_COM1"] = modem.Device();
    Process run({VEREVO_BINARY}, env);
    ASSERT_EQ(run.Wait(30), 0) << run.Output();
    EXPECT_TRUE(std::regex_search(WithoutResults(run.Output()),
                                  std::regex("please wait\\.\\.\\.\nSomething went wrong!\nverevo: more came "
                                             "from the modem than the port's receive buffer holds "
                                             "\\(\\d+ bytes waiting, 128 fit\\)\n$")))
        << run.Output();
    EXPECT_TRUE(ClockSteps(rig.Trace()).empty()) << rig.Trace();
}

// A line that would retitle the window, switch its screen, ring and rub out
// is no modem result, BUSY in it or not, and none of it reaches standard
// output, whether that is a pipe (a log read on a terminal later) or a
// terminal: the BUSY on a line of its own that follows ends the call.
TEST(FailureText, ControlCodesFromTheLineNeverReachStandardOutput) {
    const std::string text = "\x1b]0;title\x07\x1b[?1049h\x9b" "2J\bBUSY\r\n";
    for (const Input console : {Input::kNothing, Input::kTerminalConsole}) {
        SCOPED_TRACE(console == Input::kTerminalConsole ? "terminal" : "pipe");
        Rig rig;
        rig.WriteConfig(kConfig);
        ScriptedModem modem({{0.2, text}, {1.0, "\r\nBUSY\r\n"}});
        auto env = rig.Environment();
        env["VEREVO_COM1"] = modem.Device();
        Process run({VEREVO_BINARY}, env, console);
        ASSERT_EQ(run.Wait(30), 0) << run.Output();
        const std::string& output = run.Output();
        // The result alone is shown, once: the line before it, which held the same letters, not at all.
        EXPECT_NE(output.find("Call duration: "), std::string::npos) << output;
        const size_t busy = output.find("\nBUSY\r");
        EXPECT_NE(busy, std::string::npos) << output;
        EXPECT_EQ(output.find("BUSY"), busy + 1) << output;
        EXPECT_EQ(output.rfind("BUSY"), busy + 1) << output;
        // The program's own clear-screen sequence stays, on a terminal only; nothing after it acts.
        const std::string clear = "\x1b[H\x1b[2J";
        EXPECT_EQ(output.starts_with(clear), console == Input::kTerminalConsole) << output;
        const std::string rest = output.substr(output.starts_with(clear) ? clear.size() : 0);
        for (const char code : {'\x1b', '\x07', '\b', '\x9b'}) {
            EXPECT_EQ(rest.find(code), std::string::npos) << static_cast<int>(code);
        }
    }
}

}  // namespace

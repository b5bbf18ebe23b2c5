// The simulated machine's console, environment, files, state files, trace
// and a clock that records each setting.
#include <cctype>
#include <chrono>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <ctime>

#include "platform.h"
#include "portable/local_time.h"
#include "simulated/machine.h"

namespace platform {
namespace simulated {
namespace {

// Letter case and the kind of slash do not matter, as on DOS.
std::string FileKey(const std::string& path) {
    std::string key;
    for (char c : path) key += c == '/' ? '\\' : static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
    return key;
}

// "MM-DD-YYYY HH:MM:SS.hh" of UTC seconds in the machine's zone.
std::string Format(double utc_seconds) {
    const LocalTime local = LocalTimeAt(utc_seconds);
    const long hundredths = std::lround(std::floor((utc_seconds - std::floor(utc_seconds)) * 100.0));
    char text[48];
    std::snprintf(text, sizeof text, "%s %s.%02ld", DateText(local).c_str(), TimeText(local).c_str(), hundredths);
    return text;
}

double VirtualNow() { return machine.now; }

// A virtual clock that keeps UTC and records each step with what it reads right after, in local time.
class RecordingClock final : public WallClock {
public:
    explicit RecordingClock(double utc_seconds) : clock_(utc_seconds, VirtualNow) {}
    double Now() override { return clock_.Now(); }
    double StepBy(std::chrono::microseconds offset) override {
        const double now = clock_.StepBy(offset);
        const std::string text = Format(now);
        machine.settings.push_back({machine.now - kEpoch, text.substr(0, 10), text.substr(11)});
        return now;
    }

private:
    VirtualClock clock_;
};

// The clock's start, local: made into UTC when the clock is first used.
struct Start {
    std::chrono::year_month_day date;
    int seconds_of_day = 0;
    int hundredths = 0;
    double at = kEpoch;  // virtual monotonic seconds of the reset
};
Start start;
std::unique_ptr<RecordingClock> clock;

}  // namespace

void ResetClock(const std::chrono::year_month_day& date, int seconds_of_day, int hundredths) {
    start = {date, seconds_of_day, hundredths, machine.now};
    clock.reset();
}

void ApplyZone() {
    const auto tz = machine.environment.find("TZ");
    setenv("TZ", tz == machine.environment.end() ? "" : tz->second.c_str(), 1);
    tzset();
}

void SetEnvironment(const std::string& name, const std::string& value) {
    machine.environment[name] = value;
    if (name == "TZ") ApplyZone();
}

void UnsetEnvironment(const std::string& name) {
    machine.environment.erase(name);
    if (name == "TZ") ApplyZone();
}
void AddFile(const std::string& path, const std::string& contents) { machine.files[FileKey(path)] = contents; }
std::string Console() { return machine.console; }
std::string ErrorOutput() { return machine.errors; }
void SetConsoleIsTerminal(bool terminal) { machine.console_is_terminal = terminal; }
void SetKeyboardIsTerminal(bool terminal) { machine.keyboard_is_terminal = terminal; }
void SetErrorIsJournal(bool journal) { machine.error_is_journal = journal; }
void AddDirectory(const std::string& path) { machine.directories.insert(path); }
std::optional<std::string> StateFile(const std::string& path) {
    const auto found = machine.state_files.find(path);
    if (found == machine.state_files.end()) return std::nullopt;
    return found->second;
}
void AddStateFile(const std::string& path, const std::string& contents) { machine.state_files[path] = contents; }
std::vector<ClockSetting> ClockSettings() { return machine.settings; }
void KeepTheClockByADaemon(ClockKeeper keeper) { machine.clock_keeper = keeper; }
std::vector<std::string> TraceLines() { return machine.trace; }
void SetTracing(bool tracing) { machine.tracing = tracing; }
void StallAtTrace(const std::string& text, double seconds) { machine.trace_stall = {text, seconds}; }

}  // namespace simulated

namespace backend {

using simulated::machine;

void WriteConsole(const std::string& text) { machine.console += text; }
void WriteError(const std::string& line) { machine.errors += line + "\n"; }
bool ConsoleIsTerminal() { return machine.console_is_terminal; }
bool ErrorIsJournal() { return machine.error_is_journal; }
bool KeyboardIsTerminal() { return machine.keyboard_is_terminal; }

std::optional<std::string> ReadStateFile(const std::string& path) { return simulated::StateFile(path); }

// A directory the test added takes any file.
std::optional<std::string> ReplaceStateFile(const std::string& directory, const std::string& name,
                                            const std::string& contents) {
    if (!machine.directories.contains(directory)) return "open: No such file or directory";
    machine.state_files[directory + "/" + name] = contents;
    return std::nullopt;
}

WallClock& Clock() {
    using simulated::start;
    if (!simulated::clock) {
        const double utc = UtcOfLocalTime(start.date, start.seconds_of_day / 3600, start.seconds_of_day / 60 % 60,
                                          start.seconds_of_day % 60) +
                           start.hundredths / 100.0 + (machine.now - start.at);
        simulated::clock = std::make_unique<simulated::RecordingClock>(utc);
    }
    return *simulated::clock;
}

// A time daemon on the simulated machine takes whatever it is handed and keeps it for the test.
ClockKeeper OpenClockKeeper() { return machine.clock_keeper; }
void HandDaemonSample(double, double offset, int) {
    if (machine.clock_keeper != ClockKeeper::kProgram) machine.daemon_offsets.push_back(offset);
}
std::vector<double> HandedDaemonOffsets() { return machine.daemon_offsets; }

std::optional<std::string> EnvironmentValue(const std::string& name) {
    const auto found = machine.environment.find(name);
    if (found == machine.environment.end()) return std::nullopt;
    return found->second;
}

std::vector<std::string> EnvironmentNames() {
    std::vector<std::string> names;
    for (const auto& [name, value] : machine.environment) names.push_back(name);
    return names;
}

// The simulated machine has no zone file of its own: with TZ not set, its zone is not set.
bool HasLocaltimeFile() { return false; }

bool IsFile(const std::string& path) { return machine.files.contains(simulated::FileKey(path)); }

LoadedFile LoadFile(const std::string& path, size_t most) {
    const auto found = machine.files.find(simulated::FileKey(path));
    if (found == machine.files.end()) throw Fault("File not found", path + ": No such file or directory");
    return {path, found->second.substr(0, most)};
}

void Trace(const std::string& line) {
    if (!machine.tracing) return;
    machine.trace.push_back(line);
    // A slow trace terminal, or the program preempted, just there.
    if (!machine.trace_stall.text.empty() && line.find(machine.trace_stall.text) != std::string::npos) {
        machine.now += machine.trace_stall.seconds;
    }
}
bool Tracing() { return machine.tracing; }

}  // namespace backend
}  // namespace platform

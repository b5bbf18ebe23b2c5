// The simulated machine's console, environment, files, trace and a clock
// that records each setting.
#include <cctype>
#include <chrono>
#include <cmath>
#include <cstdio>

#include "civil_date.h"
#include "platform.h"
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

// "MM-DD-YYYY HH:MM:SS.hh" of local seconds since 01-01-1970.
std::string Format(double local_seconds) {
    using namespace std::chrono;
    const civil::DayAndSeconds<double> split = civil::Split(local_seconds);
    const year_month_day date{split.day};
    const long hundredths = std::lround(std::floor(split.seconds * 100.0));
    char text[48];
    std::snprintf(text, sizeof text, "%02u-%02u-%04d %02ld:%02ld:%02ld.%02ld", static_cast<unsigned>(date.month()),
                  static_cast<unsigned>(date.day()), static_cast<int>(date.year()), hundredths / 360000,
                  hundredths / 6000 % 60, hundredths / 100 % 60, hundredths % 100);
    return text;
}

double VirtualNow() { return machine.now; }

// A virtual clock that records each step with what it reads right after.
class RecordingClock final : public WallClock {
public:
    explicit RecordingClock(double local_seconds) : clock_(local_seconds, VirtualNow) {}
    double LocalNow() override { return clock_.LocalNow(); }
    double StepBy(std::chrono::microseconds offset) override {
        const double now = clock_.StepBy(offset);
        const std::string text = Format(now);
        machine.settings.push_back({machine.now - kEpoch, text.substr(0, 10), text.substr(11)});
        return now;
    }

private:
    VirtualClock clock_;
};

std::unique_ptr<RecordingClock> clock;

}  // namespace

void ResetClock(double local_seconds) { clock = std::make_unique<RecordingClock>(local_seconds); }

void SetEnvironment(const std::string& name, const std::string& value) { machine.environment[name] = value; }
void AddFile(const std::string& path, const std::string& contents) { machine.files[FileKey(path)] = contents; }
std::string Console() { return machine.console; }
std::string ErrorOutput() { return machine.errors; }
void SetConsoleIsTerminal(bool terminal) { machine.console_is_terminal = terminal; }
std::vector<ClockSetting> ClockSettings() { return machine.settings; }
void KeepTheClockByADaemon() { machine.daemon_keeps_the_clock = true; }
std::vector<std::string> TraceLines() { return machine.trace; }
void SetTracing(bool tracing) { machine.tracing = tracing; }
void StallAtTrace(const std::string& text, double seconds) { machine.trace_stall = {text, seconds}; }

}  // namespace simulated

namespace backend {

using simulated::machine;

void WriteConsole(const std::string& text) { machine.console += text; }
void WriteError(const std::string& line) { machine.errors += line + "\n"; }
bool ConsoleIsTerminal() { return machine.console_is_terminal; }

WallClock& Clock() { return *simulated::clock; }

// A time daemon on the simulated machine takes whatever it is handed and keeps it for the test.
bool DaemonFeedOpen() { return machine.daemon_keeps_the_clock; }
void HandDaemonSample(double, double offset, int) {
    if (machine.daemon_keeps_the_clock) machine.daemon_offsets.push_back(offset);
}
std::vector<double> HandedDaemonOffsets() { return machine.daemon_offsets; }

std::string Environment(const std::string& name) {
    const auto found = machine.environment.find(name);
    return found == machine.environment.end() ? "" : found->second;
}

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

// The simulated machine's console, environment, files, trace and a clock
// that records each setting.
#include <cctype>
#include <cmath>
#include <cstdio>

#include "portable/civil.h"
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
    const double days = std::floor(local_seconds / civil::kSecondsPerDay);
    const civil::Date date = civil::DateFromDays(static_cast<int64_t>(days));
    const long hundredths = std::lround(std::floor((local_seconds - days * civil::kSecondsPerDay) * 100.0));
    char text[48];
    std::snprintf(text, sizeof text, "%02d-%02d-%04lld %02ld:%02ld:%02ld.%02ld", date.month, date.day,
                  static_cast<long long>(date.year), hundredths / 360000, hundredths / 6000 % 60,
                  hundredths / 100 % 60, hundredths % 100);
    return text;
}

double VirtualNow() { return machine.now; }

class RecordingClock final : public WallClock {
public:
    explicit RecordingClock(double local_seconds) : clock_(local_seconds, VirtualNow) {}
    double LocalNow() override { return clock_.LocalNow(); }
    void SetLocalNow(double local_seconds) override {
        clock_.SetLocalNow(local_seconds);
        const std::string text = Format(local_seconds);
        machine.settings.push_back({machine.now - kEpoch, text.substr(0, 10), text.substr(11)});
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

}  // namespace simulated

namespace backend {

using simulated::machine;

void WriteConsole(const std::string& text) { machine.console += text; }
void WriteError(const std::string& text) { machine.errors += text; }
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

std::string LoadFile(const std::string& path, size_t most) {
    const auto found = machine.files.find(simulated::FileKey(path));
    if (found == machine.files.end()) throw Fault("File not found", "open " + path + ": no such file");
    return found->second.substr(0, most);
}

void Trace(const std::string& line) {
    if (machine.tracing) machine.trace.push_back(line);
}
bool Tracing() { return machine.tracing; }

}  // namespace backend
}  // namespace platform

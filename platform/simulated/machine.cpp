// The simulated machine: virtual time, captured console, scripted keys and
// signals, in-memory environment and files, a clock that records its
// settings, and a scripted serial peer.
#include <algorithm>
#include <cctype>
#include <cmath>
#include <cstdio>
#include <limits>
#include <map>
#include <memory>
#include <stdexcept>

#include "common/backend.h"
#include "common/civil.h"
#include "common/internal.h"
#include "platform.h"
#include "simulated.h"

namespace platform {
namespace {

// Virtual monotonic time starts far from zero so that no code can mistake it for "unset".
constexpr double kEpoch = 1000.0;
// A clock reading never repeats: a wait that is already past its deadline still lets this much time pass.
constexpr double kClockStep = 1e-6;
// Steps without time moving, beyond which the logic must be spinning.
constexpr long kSpinLimit = 10'000'000;

struct Timed {
    double at;
    std::string bytes;
};

struct Rule {
    std::string when_written;
    std::string reply;
    double after;
};

struct Machine {
    double now = kEpoch;
    long steps_without_time = 0;
    std::string console;
    std::map<std::string, std::string> environment;
    std::map<std::string, std::string> files;
    std::vector<std::pair<double, int>> keys;
    std::vector<std::pair<double, backend::SignalEvent>> signals;
    std::vector<std::string> trace;
    std::vector<simulated::ClockSetting> settings;
    std::unique_ptr<VirtualClock> clock;
    // serial
    bool ports[3] = {false, true, true};
    bool open = false;
    int open_count = 0;
    std::vector<Timed> incoming;    // by arrival time
    std::vector<Rule> rules;
    size_t next_rule = 0;
    size_t search_from = 0;         // in written
    std::string written;
    std::vector<simulated::SerialWriteRecord> writes;
    double hang_up_at = std::numeric_limits<double>::infinity();
};

Machine machine;

double VirtualNow() { return machine.now; }

void AdvanceTo(double when) {
    if (when > machine.now) {
        machine.now = when;
        machine.steps_without_time = 0;
    }
}

std::string FileKey(const std::string& path) {
    std::string key;
    for (char c : path) key += c == '/' ? '\\' : static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
    return key;
}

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

class RecordingClock final : public WallClock {
public:
    explicit RecordingClock(VirtualClock& clock) : clock_(clock) {}
    double LocalNow() override { return clock_.LocalNow(); }
    void SetLocalNow(double local_seconds) override {
        clock_.SetLocalNow(local_seconds);
        const std::string text = Format(local_seconds);
        machine.settings.push_back({machine.now - kEpoch, text.substr(0, 10), text.substr(11)});
    }

private:
    VirtualClock& clock_;
};

std::unique_ptr<RecordingClock> recording;

bool LineGone() { return machine.now >= machine.hang_up_at; }

void CheckLine() {
    if (LineGone()) throw Fault("Device I/O error", "the line has gone away (hang-up or device removed)");
}

double NextArrival() {
    double next = std::numeric_limits<double>::infinity();
    for (const Timed& chunk : machine.incoming) next = std::min(next, chunk.at);
    return std::min(next, machine.hang_up_at);
}

}  // namespace

namespace backend {

void WriteConsole(const std::string& text) { machine.console += text; }
bool ConsoleIsTerminal() { return true; }

std::optional<int> ReadKey() {
    for (auto key = machine.keys.begin(); key != machine.keys.end(); ++key) {
        if (key->first <= machine.now) {
            const int value = key->second;
            machine.keys.erase(key);
            return value;
        }
    }
    return std::nullopt;
}

double Monotonic() { return machine.now; }
WallClock& Clock() { return *recording; }

std::string Environment(const std::string& name) {
    const auto found = machine.environment.find(name);
    return found == machine.environment.end() ? "" : found->second;
}

std::string LoadFile(const std::string& path) {
    const auto found = machine.files.find(FileKey(path));
    if (found == machine.files.end()) throw Fault("File not found", "open " + path + ": no such file");
    return found->second;
}

void SerialOpen(const SerialSettings& settings) {
    if (!machine.ports[settings.port]) {
        throw Fault("Device unavailable", "open COM" + std::to_string(settings.port) + ": no such device");
    }
    CheckLine();
    machine.open = true;
    ++machine.open_count;
}

bool SerialIsOpen() { return machine.open; }

int SerialWaiting() {
    CheckLine();
    size_t waiting = 0;
    for (const Timed& chunk : machine.incoming) {
        if (chunk.at <= machine.now) waiting += chunk.bytes.size();
    }
    return static_cast<int>(waiting);
}

std::string SerialRead(int count) {
    CheckLine();
    std::string bytes;
    // Arrived chunks, oldest first.
    std::stable_sort(machine.incoming.begin(), machine.incoming.end(),
                     [](const Timed& a, const Timed& b) { return a.at < b.at; });
    while (!machine.incoming.empty() && machine.incoming.front().at <= machine.now &&
           bytes.size() < static_cast<size_t>(count)) {
        Timed& chunk = machine.incoming.front();
        const size_t take = std::min(chunk.bytes.size(), static_cast<size_t>(count) - bytes.size());
        bytes += chunk.bytes.substr(0, take);
        chunk.bytes.erase(0, take);
        if (chunk.bytes.empty()) machine.incoming.erase(machine.incoming.begin());
    }
    return bytes;
}

void SerialWrite(const std::string& bytes) {
    CheckLine();
    machine.written += bytes;
    machine.writes.push_back({machine.now - kEpoch, bytes});
    while (machine.next_rule < machine.rules.size()) {
        const Rule& rule = machine.rules[machine.next_rule];
        const size_t found = machine.written.find(rule.when_written, machine.search_from);
        if (found == std::string::npos) break;
        machine.search_from = found + rule.when_written.size();
        machine.incoming.push_back({machine.now + rule.after, rule.reply});
        ++machine.next_rule;
    }
}

void SerialClose() { machine.open = false; }

SignalEvent TakeSignal() {
    if (++machine.steps_without_time > kSpinLimit) {
        throw std::logic_error("simulation: the program steps without ever waiting");
    }
    for (auto signal = machine.signals.begin(); signal != machine.signals.end(); ++signal) {
        if (signal->first <= machine.now) {
            const SignalEvent event = signal->second;
            machine.signals.erase(signal);
            return event;
        }
    }
    return {};
}

void Wait(double deadline, bool input_wakes) {
    double next = deadline;
    for (const auto& signal : machine.signals) next = std::min(next, signal.first);
    if (input_wakes) {
        for (const auto& key : machine.keys) next = std::min(next, key.first);
        if (machine.open) next = std::min(next, NextArrival());
    }
    if (next <= machine.now) {
        // Already due: only an expired deadline lets a clock step pass.
        if (deadline <= machine.now) AdvanceTo(machine.now + kClockStep);
        return;
    }
    if (!std::isfinite(next)) throw std::logic_error("simulation: the program waits for something that never comes");
    AdvanceTo(next);
}

void Trace(const std::string& line) { machine.trace.push_back(line); }
bool Tracing() { return true; }

void Start() {}
void Finish() { machine.open = false; }

}  // namespace backend

namespace simulated {

void Reset(const std::string& date, const std::string& time, int hundredths) {
    machine = Machine{};
    internal::ResetConsole();
    internal::ResetProcess();
    internal::ResetFiles();
    const int month = std::stoi(date.substr(0, 2)), day = std::stoi(date.substr(3, 2));
    const int year = std::stoi(date.substr(6));
    const int seconds = std::stoi(time.substr(0, 2)) * 3600 + std::stoi(time.substr(3, 2)) * 60 + std::stoi(time.substr(6, 2));
    const double local = static_cast<double>(civil::DaysFromDate({year, month, day})) * civil::kSecondsPerDay +
                         seconds + hundredths / 100.0;
    machine.clock = std::make_unique<VirtualClock>(local, VirtualNow);
    recording = std::make_unique<RecordingClock>(*machine.clock);
}

double Now() { return machine.now - kEpoch; }

void SetEnvironment(const std::string& name, const std::string& value) { machine.environment[name] = value; }
void AddFile(const std::string& path, const std::string& contents) { machine.files[FileKey(path)] = contents; }

void PressKey(double at, int key) { machine.keys.emplace_back(kEpoch + at, key); }
void PressBreak(double at) {
    machine.signals.emplace_back(kEpoch + at, backend::SignalEvent{backend::SignalEvent::Kind::kBreak, 0});
}
void SendTermination(double at, int status) {
    machine.signals.emplace_back(kEpoch + at, backend::SignalEvent{backend::SignalEvent::Kind::kTerminate, status});
}

std::string Console() { return machine.console; }
std::vector<ClockSetting> ClockSettings() { return machine.settings; }
std::vector<std::string> TraceLines() { return machine.trace; }

void PeerSend(double at, const std::string& bytes) { machine.incoming.push_back({kEpoch + at, bytes}); }
void PeerReply(const std::string& when_written, const std::string& reply, double after) {
    machine.rules.push_back({when_written, reply, after});
}
void PeerHangUp(double at) { machine.hang_up_at = kEpoch + at; }
void RemovePort(int port) { machine.ports[port] = false; }

std::vector<SerialWriteRecord> SerialWrites() { return machine.writes; }
std::string SerialWritten() { return machine.written; }
bool SerialIsOpenNow() { return machine.open; }
int SerialOpenCount() { return machine.open_count; }

}  // namespace simulated
}  // namespace platform

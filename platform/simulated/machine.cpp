// The simulated machine's virtual time, its scripted keys and signals, and
// the waits that jump straight to the next thing that happens.
#include "simulated/machine.h"

#include <chrono>
#include <cmath>
#include <stdexcept>

#include "portable/internal.h"
#include "platform.h"

namespace platform {
namespace simulated {

Machine machine;

namespace {

// A clock reading never repeats: a wait that is already past its deadline still lets this much time pass.
constexpr double kClockStep = 1e-6;
// Steps without time moving, beyond which the logic must be spinning.
constexpr long kSpinLimit = 10'000'000;

void AdvanceTo(double when) {
    if (when > machine.now) {
        machine.now = when;
        machine.steps_without_time = 0;
    }
}

}  // namespace

void Reset(const std::string& date, const std::string& time, int hundredths) {
    machine = Machine{};
    internal::ResetConsole();
    internal::ResetProcess();
    internal::CloseAllFiles();
    using namespace std::chrono;
    const year_month_day day{year{std::stoi(date.substr(6))}, month{static_cast<unsigned>(std::stoi(date.substr(0, 2)))},
                             std::chrono::day{static_cast<unsigned>(std::stoi(date.substr(3, 2)))}};
    const int seconds =
        std::stoi(time.substr(0, 2)) * 3600 + std::stoi(time.substr(3, 2)) * 60 + std::stoi(time.substr(6, 2));
    ApplyZone();
    ResetClock(day, seconds, hundredths);
}

double Now() { return machine.now - kEpoch; }

void PressKey(double at, int key) { machine.keys.emplace_back(kEpoch + at, key); }

void PressBreak(double at) {
    machine.signals.emplace_back(kEpoch + at, backend::SignalEvent{backend::SignalEvent::Kind::kBreak, 0});
}

void SendTermination(double at, int status) {
    machine.signals.emplace_back(kEpoch + at, backend::SignalEvent{backend::SignalEvent::Kind::kTerminate, status});
}

void Suspend(double at, double seconds) { machine.suspensions.emplace_back(kEpoch + at, seconds); }

}  // namespace simulated

namespace backend {

using simulated::machine;

double Monotonic() { return machine.now; }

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

SignalEvent TakeSignal() {
    if (++machine.steps_without_time > simulated::kSpinLimit) {
        throw std::logic_error("simulation: the program steps without ever waiting");
    }
    for (auto stop = machine.suspensions.begin(); stop != machine.suspensions.end(); ++stop) {
        if (stop->first <= machine.now) {
            // Stopped: time goes on without the program, and it learns of it when it is resumed.
            simulated::AdvanceTo(machine.now + stop->second);
            machine.suspensions.erase(stop);
            machine.resumed = true;
            break;
        }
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

bool TakeResumed() {
    const bool resumed = machine.resumed;
    machine.resumed = false;
    return resumed;
}

void Resume() {}

void Wait(double deadline, bool input_wakes) {
    double next = deadline;
    for (const auto& signal : machine.signals) next = std::min(next, signal.first);
    for (const auto& stop : machine.suspensions) next = std::min(next, stop.first);
    if (input_wakes) {
        for (const auto& key : machine.keys) next = std::min(next, key.first);
        if (machine.serial.open_lines > 0) next = std::min(next, simulated::NextSerialEvent());
    }
    if (next <= machine.now) {
        // Already due: only an expired deadline lets a clock step pass.
        if (deadline <= machine.now) simulated::AdvanceTo(machine.now + simulated::kClockStep);
        return;
    }
    if (!std::isfinite(next)) throw std::logic_error("simulation: the program waits for something that never comes");
    simulated::AdvanceTo(next);
}

void Start() {}
void Finish() {}

}  // namespace backend
}  // namespace platform

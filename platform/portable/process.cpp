// The end of the program, the periodic tick, the error trap and the step
// boundary at which ticks and signals are acted on.
#include <functional>
#include <limits>
#include <new>
#include <string>
#include <utility>

#include "portable/backend.h"
#include "portable/internal.h"
#include "platform.h"

namespace platform {
namespace {

struct Tick {
    std::function<void()> handler;
    double period = 0.0;     // seconds
    double next_due = 0.0;   // monotonic seconds
    bool running = false;    // a tick that falls due meanwhile is held
};

Tick tick;
std::function<void(const Fault&)> error_trap;
std::function<void()> break_handler;
bool suspended = false;  // stopped and resumed since WasSuspended last said so

// Ctrl+Break and the signals that end the run.
void ActOnSignal() {
    const backend::SignalEvent signal = backend::TakeSignal();
    if (signal.kind == backend::SignalEvent::Kind::kBreak) {
        PrintLine("*Break*");
        if (break_handler != nullptr) break_handler();
        End(0);
    }
    if (signal.kind == backend::SignalEvent::Kind::kTerminate) End(signal.status);
}

}  // namespace

void End(int status) { throw ProgramEnd{status}; }

void ArmTick(double period_seconds, std::function<void()> handler) {
    tick = Tick{std::move(handler), period_seconds, backend::Monotonic() + period_seconds, false};
}

void ArmErrorTrap(std::function<void(const Fault&)> handler) { error_trap = std::move(handler); }

void ArmBreak(std::function<void()> handler) { break_handler = std::move(handler); }

void Step() {
    ActOnSignal();
    internal::AbsorbResume();

    while (tick.handler != nullptr && !tick.running && backend::Monotonic() >= tick.next_due) {
        tick.next_due += tick.period;
        tick.running = true;
        struct Release {
            ~Release() { tick.running = false; }
        } release;
        // A copy: a handler that arms another tick would otherwise destroy itself while it runs.
        const std::function<void()> handler = tick.handler;
        handler();
    }
}

bool WasSuspended() {
    const bool was = suspended;
    suspended = false;
    return was;
}

void SleepUntil(double deadline) { backend::Wait(std::min(deadline, internal::NextTickDue()), false); }

void WaitForInput(double deadline) { backend::Wait(std::min(deadline, internal::NextTickDue()), true); }

namespace {

// The cause of a fault on standard error, one line, so that the journal and
// `systemctl status` show what to mend; the console keeps the program's own
// texts.
void SayCause(const std::string& cause) {
    internal::StandardErrorLine(internal::Priority::kFault, "verevo: " + cause);
}

// A run-time fault goes to the error trap once it is armed, its cause to
// standard error after the trap's text; before, the cause on standard error
// is all the report, and the program ends with 255.
void HandleFault(const Fault& fault) {
    const std::string& cause = fault.Cause();
    backend::Trace(std::string("fault: ") + fault.what() + ": " + cause +
                   (fault.Detail().empty() ? "" : "; " + fault.Detail()));
    // A signal that cut a system call short ends the run as that signal does, not as the fault it caused.
    ActOnSignal();
    if (error_trap != nullptr) {
        // After the trap's line: on a terminal the cause then stands on a line of its own.
        try {
            error_trap(fault);
        } catch (...) {
            SayCause(cause);
            throw;
        }
    }
    internal::EndConsoleLine();
    SayCause(cause);
    End(255);
}

// Lets go of the ports, the files and the terminal; on every way out.
void Finish() {
    internal::CloseAllFiles();
    internal::ReleaseSerialPorts();
    backend::Finish();
}

}  // namespace

int RunProgram(const std::function<void()>& body) {
    int status = 0;
    try {
        try {
            backend::Start();
            body();
        } catch (const Fault& fault) {
            HandleFault(fault);
        } catch (const std::bad_alloc&) {
            HandleFault(Fault("Out of memory", "out of memory"));
        }
    } catch (const ProgramEnd& end) {
        status = end.status;
    } catch (const Fault& fault) {
        // A fault inside the error trap itself: nothing is left to run it.
        backend::Trace(std::string("fault in the error trap: ") + fault.what() + ": " + fault.Cause());
        SayCause(fault.Cause());
        status = 255;
    } catch (...) {
        // Anything else is a flaw of the program itself: it goes on to the runtime, but not with the
        // terminal raw and the port held.
        Finish();
        throw;
    }
    Finish();
    return status;
}

namespace internal {

bool AbsorbResume() {
    if (!backend::TakeResumed()) return false;
    backend::Resume();
    DiscardSerialInput();
    suspended = true;
    return true;
}

double NextTickDue() {
    if (tick.handler == nullptr || tick.running) return std::numeric_limits<double>::infinity();
    return tick.next_due;
}

void ResetProcess() {
    tick = Tick{};
    error_trap = nullptr;
    break_handler = nullptr;
    suspended = false;
}

}  // namespace internal
}  // namespace platform

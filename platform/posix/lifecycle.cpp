// What the POSIX back end sets up when the program starts and undoes on every
// way out.
#include "portable/backend.h"
#include "posix/posix.h"

namespace platform::posix {
namespace {

// The first line of a trace says what ran: the clock, the ports and the configuration file in use.
void TraceWhatRuns() {
    if (!backend::Tracing()) return;
    std::string kxpath = backend::Environment("KXPATH");
    for (char& c : kxpath) {
        if (c >= 'a' && c <= 'z') c = static_cast<char>(c - 'a' + 'A');
    }
    const std::string configuration = kxpath.empty() ? "none (KXPATH not set)" : ResolveDosPath(kxpath + "\\KX.CNF");
    const std::string clock = backend::Environment("VEREVO_CLOCK");
    backend::Trace("start: clock " + (clock.empty() ? "system" : clock) + ", COM1 " + PortDevice(1) + ", COM2 " +
                   PortDevice(2) + ", configuration " + configuration);
}

}  // namespace
}  // namespace platform::posix

namespace platform::backend {

void Start() {
    posix::OpenTrace();
    posix::TraceWhatRuns();
    posix::UseClock(nullptr);
    posix::StartSignals();
    posix::StartKeyboard();
}

void Resume() { posix::StartKeyboard(); }

void Finish() {
    posix::CloseSerialIfOpen();
    posix::RestoreKeyboard();
}

}  // namespace platform::backend

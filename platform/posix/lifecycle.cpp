// What the POSIX back end sets up when the program starts and undoes on every
// way out.
#include "portable/backend.h"
#include "posix/clock.h"
#include "posix/keyboard.h"
#include "posix/serial.h"
#include "posix/signals.h"
#include "posix/trace.h"

namespace platform::backend {

void Start() {
    posix::OpenTrace();
    posix::UseClock(nullptr);
    // The first line of a trace says what ran: the clock and the ports.
    if (Tracing()) {
        Trace("start: clock " + posix::ClockSetting() + ", COM1 " + posix::PortDevice(1) + ", COM2 " +
              posix::PortDevice(2));
    }
    posix::ChooseClock();
    posix::StartSignals();
    posix::StartKeyboard();
}

void Resume() { posix::StartKeyboard(); }

void Finish() {
    posix::CloseSerialIfOpen();
    posix::RestoreKeyboard();
}

}  // namespace platform::backend

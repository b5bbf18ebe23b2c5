// What the POSIX back end sets up when the program starts and undoes on every
// way out.
#include <time.h>

#include <string>

#include "portable/backend.h"
#include "posix/clock.h"
#include "posix/keyboard.h"
#include "posix/serial.h"
#include "posix/signals.h"
#include "posix/trace.h"

namespace platform::backend {
namespace {

// The machine's own UTC date and time, "YYYY-MM-DD HH:MM:SS UTC", whatever clock the run uses: the day a
// trace's run happened, which its monotonic stamps cannot tell.
std::string MachineUtcText() {
    timespec now{};
    clock_gettime(CLOCK_REALTIME, &now);
    tm utc{};
    char text[40] = "";
    if (gmtime_r(&now.tv_sec, &utc) != nullptr) strftime(text, sizeof text, "%Y-%m-%d %H:%M:%S UTC", &utc);
    return text;
}

}  // namespace

void Start() {
    posix::OpenTrace();
    posix::UseClock(nullptr);
    // The first line of a run says when and what ran: the date, the clock and the ports.
    if (Tracing()) {
        Trace("start " + MachineUtcText() + ": clock " + posix::ClockSetting() + ", COM1 " + posix::PortDevice(1) + ", COM2 " +
              posix::PortDevice(2));
    }
    posix::ChooseClock();
    posix::StartSignals();
    posix::StartKeyboard();
}

void Resume() { posix::StartKeyboard(); }

void Finish() { posix::RestoreKeyboard(); }

}  // namespace platform::backend

// The kernel's status of the operating system's clock, as a time daemon
// leaves it: read with adjtimex without modes, which changes nothing and
// needs no privilege.
#include <sys/timex.h>

#include <cerrno>
#include <optional>

#include "platform.h"
#include "portable/backend.h"
#include "posix/system_reason.h"

namespace platform {

std::optional<double> ClockMaximumError() {
    timex status{};
    status.modes = 0;  // a reading only
    const int state = adjtimex(&status);
    if (state == -1) {
        backend::Trace(posix::SystemReason("adjtimex (reading the clock's status)", errno));
        return std::nullopt;
    }
    // STA_UNSYNC: no daemon has told the kernel the clock is kept; TIME_ERROR also says so for a clock or PPS
    // error. Either way the maximum error means nothing.
    if (state == TIME_ERROR || (status.status & STA_UNSYNC) != 0) return std::nullopt;
    return static_cast<double>(status.maxerror) / 1e6;  // microseconds
}

}  // namespace platform

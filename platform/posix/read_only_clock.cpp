// The system clock while a time daemon keeps it: read as the system clock,
// never set by this program.
#include "posix/read_only_clock.h"

#include <utility>

#include "platform.h"

namespace platform::posix {

ReadOnlyClock::ReadOnlyClock(std::unique_ptr<SystemClock> system) : system_(std::move(system)) {}

double ReadOnlyClock::Now() { return system_->Now(); }

double ReadOnlyClock::StepBy(std::chrono::microseconds offset) {
    static_cast<void>(offset);
    throw Fault("Illegal function call", "the clock is kept by a time daemon and is not set");
}

}  // namespace platform::posix

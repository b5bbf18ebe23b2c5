// The system clock while a time daemon keeps it: read as the system clock,
// never set by this program.
#include "posix/read_only_clock.h"

#include <utility>

#include "platform.h"

namespace platform::posix {

ReadOnlyClock::ReadOnlyClock(std::shared_ptr<SystemClock> system) : system_(std::move(system)) {}

double ReadOnlyClock::LocalNow() { return system_->LocalNow(); }

double ReadOnlyClock::SettingNow() { return system_->SettingNow(); }

void ReadOnlyClock::SetUtcOffset(int hours) { system_->SetUtcOffset(hours); }

void ReadOnlyClock::SetLocalNow(double local_seconds) {
    static_cast<void>(local_seconds);
    throw Fault("Illegal function call", "the clock is kept by a time daemon and is not set");
}

}  // namespace platform::posix

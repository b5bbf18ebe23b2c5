// The system clock while a time daemon keeps it: read as the system clock,
// never set by this program.
#pragma once

#include <memory>

#include "portable/wall_clock.h"
#include "posix/system_clock.h"

namespace platform::posix {

class ReadOnlyClock final : public WallClock {
public:
    // system is read, never set.
    explicit ReadOnlyClock(std::unique_ptr<SystemClock> system);

    double Now() override;
    // A step is a fault: the daemon keeps the clock.
    double StepBy(std::chrono::microseconds offset) override;

private:
    std::unique_ptr<SystemClock> system_;
};

}  // namespace platform::posix

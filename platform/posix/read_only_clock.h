// The system clock while a time daemon keeps it: read as the system clock,
// never set by this program.
#pragma once

#include <memory>

#include "portable/wall_clock.h"
#include "posix/system_clock.h"

namespace platform::posix {

class ReadOnlyClock final : public WallClock {
public:
    // system is read, and given the program's offset; never set.
    explicit ReadOnlyClock(std::shared_ptr<SystemClock> system);

    // The system's local time, as `date` shows it.
    double LocalNow() override;
    // UTC less the program's offset, as for the system clock.
    double SettingNow() override;
    // A step is a fault: the daemon keeps the clock.
    double StepBy(std::chrono::microseconds offset) override;
    void SetUtcOffset(int hours) override;

private:
    std::shared_ptr<SystemClock> system_;
};

}  // namespace platform::posix

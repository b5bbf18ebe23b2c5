// The wall clock as the portable code sees it: UTC seconds since
// 01-01-1970 00:00:00 with fractions, leap seconds not counted.
#pragma once

#include <chrono>

namespace platform {

class WallClock {
public:
    virtual ~WallClock() = default;
    // The clock's present moment, UTC.
    virtual double Now() = 0;
    // Steps the clock by offset (positive: forward) in one write, from a
    // fresh reading of its own; returns the UTC time it now reads. A refusal
    // is a fault, and then nothing is set.
    virtual double StepBy(std::chrono::microseconds offset) = 0;
    // A fault (FaultKind::kNoCapability) when this process may not step the
    // clock at all; a clock of the process's own always may.
    virtual void CheckSettable() {}
};

// A private clock that runs with a monotonic source and is set only inside
// the process: it never touches the machine's clock. It keeps UTC, as the
// machine's clock does.
class VirtualClock final : public WallClock {
public:
    VirtualClock(double start_utc_seconds, double (*monotonic)());
    double Now() override;
    // Moves the clock's time at its anchor: no reading comes between.
    double StepBy(std::chrono::microseconds offset) override;

private:
    double utc_at_anchor_;
    double anchor_;
    double (*monotonic_)();
};

}  // namespace platform

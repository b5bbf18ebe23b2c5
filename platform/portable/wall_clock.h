// The wall clock as the portable code sees it: local civil time as seconds
// since 01-01-1970 00:00:00 local (no zone applied), with fractions.
#pragma once

#include <chrono>

namespace platform {

class WallClock {
public:
    virtual ~WallClock() = default;
    // The clock's present local time, as the user reads it.
    virtual double LocalNow() = 0;
    // The clock's present moment in the program's own local time. The same
    // as LocalNow unless the clock keeps UTC.
    virtual double SettingNow() { return LocalNow(); }
    // Steps the clock by offset (positive: forward) in one write, from a
    // fresh reading of its own; returns the time it now reads, in the terms
    // of SettingNow. A refusal is a fault, and then nothing is set.
    virtual double StepBy(std::chrono::microseconds offset) = 0;
    // Hours that the program's own local time lies behind UTC, daylight
    // saving included. Only a clock that keeps UTC needs it.
    virtual void SetUtcOffset(int hours) { static_cast<void>(hours); }
};

// A private clock that runs with a monotonic source and is set only inside
// the process: it never touches the machine's clock. It has no zone: it is
// read and set in the program's own local time.
class VirtualClock final : public WallClock {
public:
    VirtualClock(double start_local_seconds, double (*monotonic)());
    double LocalNow() override;
    // Moves the clock's time at its anchor: no reading comes between.
    double StepBy(std::chrono::microseconds offset) override;

private:
    double local_at_anchor_;
    double anchor_;
    double (*monotonic_)();
};

}  // namespace platform

// The wall clock as the portable code sees it: local civil time as seconds
// since 01-01-1970 00:00:00 local (no zone applied), with fractions.
#pragma once

namespace platform {

class WallClock {
public:
    virtual ~WallClock() = default;
    // The clock's present local time, as the user reads it.
    virtual double LocalNow() = 0;
    // The clock's present moment in the program's own local time: the terms
    // in which SetLocalNow is given. The same as LocalNow unless the clock
    // keeps UTC.
    virtual double SettingNow() { return LocalNow(); }
    // Makes the clock read local_seconds (the program's own local time) now.
    // A refusal is a fault.
    virtual void SetLocalNow(double local_seconds) = 0;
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
    void SetLocalNow(double local_seconds) override;

private:
    double local_at_anchor_;
    double anchor_;
    double (*monotonic_)();
};

}  // namespace platform

// The wall clock as the common code sees it: local civil time as seconds
// since 01-01-1970 00:00:00 local (no zone applied), with fractions.
#pragma once

namespace platform {

class WallClock {
public:
    virtual ~WallClock() = default;
    // The clock's present local time.
    virtual double LocalNow() = 0;
    // Makes the clock read local_seconds now. A refusal is a fault.
    virtual void SetLocalNow(double local_seconds) = 0;
};

// A private clock that runs with a monotonic source and is set only inside
// the process: it never touches the machine's clock.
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

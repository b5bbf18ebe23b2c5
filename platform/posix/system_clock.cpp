// The operating system's clock: read as the system's local time, set in the
// program's own local time turned back into UTC with the program's offset.
#include "posix/system_clock.h"

#include <cerrno>
#include <cmath>

#include "portable/civil.h"
#include "platform.h"
#include "posix/system_reason.h"

namespace platform::posix {
namespace {

constexpr double kSecondsPerHour = 3600.0;

double LocalSecondsOf(const timespec& when) {
    tm local{};
    localtime_r(&when.tv_sec, &local);
    const int64_t days = civil::DaysFromDate({local.tm_year + 1900LL, local.tm_mon + 1, local.tm_mday});
    return static_cast<double>(days) * civil::kSecondsPerDay + local.tm_hour * 3600 + local.tm_min * 60 +
           local.tm_sec + static_cast<double>(when.tv_nsec) / 1e9;
}

}  // namespace

SystemClock::SystemClock(SetRealtime set_realtime, ReadRealtime read_realtime)
    : set_realtime_(set_realtime), read_realtime_(read_realtime) {}

timespec SystemClock::ReadRealtimeClock() {
    timespec now{};
    clock_gettime(CLOCK_REALTIME, &now);
    return now;
}

double SystemClock::LocalNow() { return LocalSecondsOf(read_realtime_()); }

double SystemClock::SettingNow() {
    const timespec now = read_realtime_();
    return static_cast<double>(now.tv_sec) + static_cast<double>(now.tv_nsec) / 1e9 -
           utc_offset_hours_ * kSecondsPerHour;
}

double SystemClock::UtcOf(double local_seconds) const {
    // The program made this local time from the service's UTC with its own offset: the same offset, and
    // nothing of the system's zone rules, turns it back.
    return local_seconds + utc_offset_hours_ * kSecondsPerHour;
}

void SystemClock::SetLocalNow(double local_seconds) {
    const timespec when = TimespecOf(UtcOf(local_seconds));
    if (set_realtime_(&when) != 0) {
        throw Fault("Permission denied", SystemReason("clock_settime", errno) +
                                             " (setting the clock needs CAP_SYS_TIME)");
    }
}

int SetRealtimeClock(const timespec* when) { return clock_settime(CLOCK_REALTIME, when); }

timespec TimespecOf(double seconds) {
    double whole = std::floor(seconds);
    long nanoseconds = std::lround((seconds - whole) * 1e9);
    if (nanoseconds >= 1'000'000'000L) {
        whole += 1;
        nanoseconds -= 1'000'000'000L;
    }
    return {static_cast<time_t>(whole), nanoseconds};
}

}  // namespace platform::posix

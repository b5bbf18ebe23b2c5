// The operating system's clock: read as UTC, stepped in one write.
#include "posix/system_clock.h"

#include <linux/capability.h>

#include <cerrno>
#include <cmath>

#include "platform.h"
#include "posix/system_reason.h"

// The C library's call for the capabilities of a process; its declaration comes with libcap, which the
// program does not need for this one call.
extern "C" int capget(cap_user_header_t header, cap_user_data_t data);

namespace platform::posix {
namespace {

using namespace std::chrono;

double SecondsOf(const timespec& when) {
    return static_cast<double>(when.tv_sec) + static_cast<double>(when.tv_nsec) / 1e9;
}

timespec Plus(const timespec& when, microseconds offset) {
    const nanoseconds total = seconds{when.tv_sec} + nanoseconds{when.tv_nsec} + offset;
    const seconds whole = floor<seconds>(total);
    return {static_cast<time_t>(whole.count()), static_cast<long>((total - whole).count())};
}

}  // namespace

SystemClock::SystemClock(SetRealtime set_realtime, ReadRealtime read_realtime)
    : set_realtime_(set_realtime), read_realtime_(read_realtime) {}

timespec SystemClock::ReadRealtimeClock() {
    timespec now{};
    clock_gettime(CLOCK_REALTIME, &now);
    return now;
}

double SystemClock::Now() { return SecondsOf(read_realtime_()); }

double SystemClock::StepBy(microseconds offset) {
    // The whole new time in one write, reckoned from a reading taken just before it: nothing can read the
    // clock half set, and a stall before this point does not matter.
    const timespec when = Plus(read_realtime_(), offset);
    if (set_realtime_(&when) != 0) {
        const int error = errno;
        throw Fault(error == EPERM ? FaultKind::kNoCapability : FaultKind::kClockRefused, "Permission denied",
                    "the system clock refused the new time: " + SystemReason(error) +
                        (error == EPERM ? " (setting it needs CAP_SYS_TIME)" : ""),
                    SystemReason("clock_settime", error));
    }
    return SecondsOf(when);
}

void SystemClock::CheckSettable() {
    __user_cap_header_struct header{_LINUX_CAPABILITY_VERSION_3, 0};
    __user_cap_data_struct data[_LINUX_CAPABILITY_U32S_3]{};
    if (capget(&header, data) != 0) return;  // the clock's own answer will tell
    if ((data[CAP_TO_INDEX(CAP_SYS_TIME)].effective & CAP_TO_MASK(CAP_SYS_TIME)) != 0) return;
    throw Fault(FaultKind::kNoCapability, "Permission denied",
                "setting the system clock needs CAP_SYS_TIME, which this process lacks (run it as the service "
                "does, or give the program the capability; VEREVO_CLOCK=virtual tries a call without it)");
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

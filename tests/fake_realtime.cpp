// A realtime clock for a program under test, loaded with LD_PRELOAD: it reads
// FAKE_REALTIME_START (UTC seconds since 1970) at the first call and runs on
// from there, and each setting is written to FAKE_REALTIME_LOG and moves the
// fake clock instead of the machine's. Since this clock takes settings
// without the capability, the capability check sees CAP_SYS_TIME too.
#include <dlfcn.h>
#include <linux/capability.h>
#include <fcntl.h>
#include <sys/time.h>
#include <time.h>
#include <unistd.h>

#include <atomic>
#include <cerrno>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>

namespace {

constexpr int64_t kNanosecondsPerSecond = 1'000'000'000;

using ClockGettime = int (*)(clockid_t, timespec*);
using ClockSettime = int (*)(clockid_t, const timespec*);

// The C library's names of the calls this library stands in for: with a 64-bit time_t on a 32-bit machine,
// the program calls (and this file, through the same declarations, defines) the 64-bit ones.
#ifdef __USE_TIME_BITS64
constexpr const char* kClockGettime = "__clock_gettime64";
constexpr const char* kClockSettime = "__clock_settime64";
#else
constexpr const char* kClockGettime = "clock_gettime";
constexpr const char* kClockSettime = "clock_settime";
#endif

template <typename Function>
Function Next(const char* name) {
    return reinterpret_cast<Function>(dlsym(RTLD_NEXT, name));
}

int64_t NanosecondsOf(const timespec& t) { return t.tv_sec * kNanosecondsPerSecond + t.tv_nsec; }

timespec TimespecOf(int64_t nanoseconds) {
    // Floor division, so that a time before 1970 still has tv_nsec in [0, 1e9).
    int64_t seconds = nanoseconds / kNanosecondsPerSecond;
    int64_t rest = nanoseconds % kNanosecondsPerSecond;
    if (rest < 0) {
        rest += kNanosecondsPerSecond;
        --seconds;
    }
    return {static_cast<time_t>(seconds), static_cast<long>(rest)};
}

int64_t RealRealtime() {
    static const ClockGettime real = Next<ClockGettime>(kClockGettime);
    timespec now{};
    real(CLOCK_REALTIME, &now);
    return NanosecondsOf(now);
}

// Fake realtime minus real realtime, in nanoseconds.
std::atomic<int64_t>& Shift() {
    static std::atomic<int64_t> shift = [] {
        const char* start = std::getenv("FAKE_REALTIME_START");
        return start == nullptr ? int64_t{0} : std::strtoll(start, nullptr, 10) * kNanosecondsPerSecond - RealRealtime();
    }();
    return shift;
}

// The shift is read first: the first call sets it from a reading of the real
// clock, and only a later reading makes the fake clock start at the start given.
int64_t FakeRealtime() {
    const int64_t shift = Shift().load();
    return RealRealtime() + shift;
}

// One line "<tv_sec>.<tv_nsec, 9 digits>" a setting; false when it cannot be written.
bool Record(const timespec& when) {
    const char* path = std::getenv("FAKE_REALTIME_LOG");
    if (path == nullptr) return true;
    char line[48];
    const int length = std::snprintf(line, sizeof line, "%lld.%09ld\n", static_cast<long long>(when.tv_sec), when.tv_nsec);
    const int file = open(path, O_WRONLY | O_APPEND | O_CREAT | O_CLOEXEC, 0644);
    if (file < 0) return false;
    const bool written = write(file, line, static_cast<size_t>(length)) == length;
    return close(file) == 0 && written;
}

}  // namespace

extern "C" {

int clock_gettime(clockid_t clock, timespec* now) noexcept {
    static const ClockGettime real = Next<ClockGettime>(kClockGettime);
    if (clock != CLOCK_REALTIME) return real(clock, now);
    *now = TimespecOf(FakeRealtime());
    return 0;
}

int clock_settime(clockid_t clock, const timespec* when) noexcept {
    static const ClockSettime real = Next<ClockSettime>(kClockSettime);
    if (clock != CLOCK_REALTIME) return real(clock, when);
    if (when->tv_nsec < 0 || when->tv_nsec >= kNanosecondsPerSecond) {
        errno = EINVAL;
        return -1;
    }
    if (!Record(*when)) {
        errno = EIO;
        return -1;
    }
    Shift().store(NanosecondsOf(*when) - RealRealtime());
    return 0;
}

// The other ways libc offers to read the realtime clock read the same fake clock.
int gettimeofday(timeval* now, void*) noexcept {
    const timespec fake = TimespecOf(FakeRealtime());
    *now = {fake.tv_sec, fake.tv_nsec / 1000};
    return 0;
}

time_t time(time_t* now) noexcept {
    const time_t seconds = TimespecOf(FakeRealtime()).tv_sec;
    if (now != nullptr) *now = seconds;
    return seconds;
}

// The program asks for CAP_SYS_TIME before it dials; the fake clock needs none, so it is reported present to
// the program alone: setpriv, which starts it with the library already loaded, sets its capabilities from
// what it reads.
int capget(cap_user_header_t header, cap_user_data_t data) noexcept {
    using Capget = int (*)(cap_user_header_t, cap_user_data_t);
    static const Capget real = Next<Capget>("capget");
    const int result = real(header, data);
    const bool the_program = std::strncmp(program_invocation_short_name, "verevo", 6) == 0;
    if (result == 0 && data != nullptr && the_program) {
        data[CAP_TO_INDEX(CAP_SYS_TIME)].effective |= CAP_TO_MASK(CAP_SYS_TIME);
    }
    return result;
}

}  // extern "C"

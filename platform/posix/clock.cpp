// The clock back ends: the system clock (the default), a virtual clock that
// starts at the system's local time or at VEREVO_CLOCK_START and is set only
// inside the process, or a time daemon's samples (sock:PATH, shm:UNIT).
#include <cerrno>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <ctime>
#include <memory>
#include <string>

#include "portable/backend.h"
#include "portable/civil.h"
#include "platform.h"
#include "posix/posix.h"
#include "posix/sample_clock.h"
#include "posix/system_clock.h"
#include "monotonic.h"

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

std::unique_ptr<WallClock> MakeClock() {
    const std::string kind = backend::Environment("VEREVO_CLOCK");
    if (kind.empty() || kind == "system") return std::make_unique<SystemClock>(SetRealtimeClock);
    if (NamesSampleSink(kind)) return std::make_unique<SampleClock>(SampleSinkOpener(kind));
    if (kind != "virtual") {
        throw Fault("Illegal function call",
                    "VEREVO_CLOCK=\"" + kind + "\": use system, virtual, sock:PATH or shm:UNIT");
    }
    const std::string start = backend::Environment("VEREVO_CLOCK_START");
    const double local = start.empty() ? SystemClock(nullptr).LocalNow() : ParseClockStart(start);
    return std::make_unique<VirtualClock>(local, backend::Monotonic);
}

std::unique_ptr<WallClock>& ClockInUse() {
    static std::unique_ptr<WallClock> clock;
    return clock;
}

}  // namespace

void UseClock(std::unique_ptr<WallClock> clock) { ClockInUse() = std::move(clock); }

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

double ParseClockStart(const std::string& text) {
    int month = 0, day = 0, year = 0, hour = 0, minute = 0, second = 0;
    char tail = 0;
    if (std::sscanf(text.c_str(), "%2d-%2d-%4d %2d:%2d:%2d%c", &month, &day, &year, &hour, &minute, &second,
                    &tail) != 6 ||
        month < 1 || month > 12 || day < 1 || day > civil::DaysInMonth(year, month) || hour > 23 || minute > 59 ||
        second > 59 || hour < 0 || minute < 0 || second < 0) {
        throw Fault("Illegal function call", "VEREVO_CLOCK_START=\"" + text + "\": use MM-DD-YYYY HH:MM:SS");
    }
    return static_cast<double>(civil::DaysFromDate({year, month, day})) * civil::kSecondsPerDay + hour * 3600 +
           minute * 60 + second;
}

std::string SystemReason(const std::string& call, int error) {
    char buffer[256];
    return call + ": " + strerror_r(error, buffer, sizeof buffer);
}

}  // namespace platform::posix

namespace platform::backend {

double Monotonic() { return wire::MonotonicSeconds(); }

WallClock& Clock() {
    std::unique_ptr<WallClock>& clock = posix::ClockInUse();
    if (!clock) clock = posix::MakeClock();
    return *clock;
}

}  // namespace platform::backend

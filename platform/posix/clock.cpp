// The clock back ends: the system clock (the default), or a virtual clock
// that starts at the system's local time or at VEREVO_CLOCK_START and is set
// only inside the process.
#include <cerrno>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <ctime>
#include <memory>
#include <string>

#include "common/backend.h"
#include "common/civil.h"
#include "platform.h"
#include "posix/posix.h"
#include "posix/system_clock.h"

namespace platform::posix {
namespace {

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
    if (kind != "virtual") {
        throw Fault("Illegal function call", "VEREVO_CLOCK=\"" + kind + "\": use system or virtual");
    }
    const std::string start = backend::Environment("VEREVO_CLOCK_START");
    const double local = start.empty() ? SystemClock(nullptr).LocalNow() : ParseClockStart(start);
    return std::make_unique<VirtualClock>(local, backend::Monotonic);
}

}  // namespace

SystemClock::SystemClock(SetRealtime set_realtime) : set_realtime_(set_realtime) {}

double SystemClock::LocalNow() {
    timespec now{};
    clock_gettime(CLOCK_REALTIME, &now);
    return LocalSecondsOf(now);
}

void SystemClock::SetLocalNow(double local_seconds) {
    const double whole = std::floor(local_seconds);
    const int64_t days = static_cast<int64_t>(std::floor(whole / civil::kSecondsPerDay));
    const int64_t second_of_day = static_cast<int64_t>(whole) - days * civil::kSecondsPerDay;
    const civil::Date date = civil::DateFromDays(days);
    tm local{};
    local.tm_year = static_cast<int>(date.year - 1900);
    local.tm_mon = date.month - 1;
    local.tm_mday = date.day;
    local.tm_hour = static_cast<int>(second_of_day / 3600);
    local.tm_min = static_cast<int>(second_of_day / 60 % 60);
    local.tm_sec = static_cast<int>(second_of_day % 60);
    local.tm_isdst = -1;  // the zone's rules decide, as for any local time
    const time_t utc = mktime(&local);
    if (utc == static_cast<time_t>(-1)) throw Fault("Illegal function call", "mktime: local time not representable");
    const timespec when{utc, static_cast<long>((local_seconds - whole) * 1e9)};
    if (set_realtime_(&when) != 0) {
        throw Fault("Permission denied", SystemReason("clock_settime", errno) +
                                             " (setting the clock needs CAP_SYS_TIME)");
    }
}

int SetRealtimeClock(const timespec* when) { return clock_settime(CLOCK_REALTIME, when); }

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

double Monotonic() {
    timespec now{};
    clock_gettime(CLOCK_MONOTONIC, &now);
    return static_cast<double>(now.tv_sec) + static_cast<double>(now.tv_nsec) / 1e9;
}

WallClock& Clock() {
    static std::unique_ptr<WallClock> clock = posix::MakeClock();
    return *clock;
}

std::string Environment(const std::string& name) {
    const char* value = std::getenv(name.c_str());
    return value == nullptr ? "" : value;
}

}  // namespace platform::backend

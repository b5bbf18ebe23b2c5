// The clock and the time daemon's feed of the run, as VEREVO_CLOCK chooses
// them from the table of clock kinds: the system clock (the default), a
// virtual clock set only inside the process, or the system clock read only
// while its samples go to a time daemon (sock:PATH, shm:UNIT).
#include "posix/clock.h"

#include <chrono>
#include <cstdio>
#include <optional>
#include <utility>

#include "portable/backend.h"
#include "platform.h"
#include "portable/local_time.h"
#include "posix/clock_kinds.h"
#include "monotonic.h"

namespace platform::posix {
namespace {

struct InUse {
    std::optional<std::string> setting;  // VEREVO_CLOCK, once read
    std::unique_ptr<WallClock> clock;    // null until the first use
    std::unique_ptr<DaemonFeed> feed;    // null unless a daemon keeps the clock
};

InUse& Current() {
    static InUse run;
    return run;
}

void Choose() {
    InUse& run = Current();
    const std::string& setting = ClockSetting();
    const ClockKind* kind = FindClockKind(setting);
    if (kind == nullptr) throw UnknownClockFault(setting, false);
    // The feed's argument is read before the clock is made: each fault of the setting comes first.
    if (kind->parse_feed != nullptr) {
        run.feed = std::make_unique<DaemonFeed>(kind->keeper, kind->parse_feed(setting, ClockArgument(*kind, setting)));
    }
    run.clock = kind->make_clock();
}

InUse& Chosen() {
    InUse& run = Current();
    if (!run.clock) Choose();
    return run;
}

}  // namespace

void ChooseClock() { Chosen(); }

const std::string& ClockSetting() {
    std::optional<std::string>& setting = Current().setting;
    if (!setting) {
        const std::string named = backend::Environment("VEREVO_CLOCK");
        setting = named.empty() ? "system" : named;
    }
    return *setting;
}

void UseClock(std::unique_ptr<WallClock> clock, std::unique_ptr<DaemonFeed> feed) {
    Current() = InUse{std::nullopt, std::move(clock), std::move(feed)};
}

double ParseClockStart(const std::string& text) {
    using namespace std::chrono;
    int month_number = 0, day_number = 0, year_number = 0, hour = 0, minute = 0, second = 0;
    char tail = 0;
    const bool fields = std::sscanf(text.c_str(), "%2d-%2d-%4d %2d:%2d:%2d%c", &month_number, &day_number,
                                    &year_number, &hour, &minute, &second, &tail) == 6;
    const year_month_day date{year{year_number}, month{static_cast<unsigned>(month_number)},
                              day{static_cast<unsigned>(day_number)}};
    if (!fields || month_number < 1 || day_number < 1 || !date.ok() || hour < 0 || hour > 23 || minute < 0 ||
        minute > 59 || second < 0 || second > 59) {
        throw Fault(FaultKind::kBadSetting, "Illegal function call", "VEREVO_CLOCK_START=\"" + text + "\": use MM-DD-YYYY HH:MM:SS");
    }
    return UtcOfLocalTime(date, hour, minute, second);
}

}  // namespace platform::posix

namespace platform::backend {

double Monotonic() { return logs::MonotonicSeconds(); }

WallClock& Clock() { return *posix::Chosen().clock; }

ClockKeeper OpenClockKeeper() {
    posix::DaemonFeed* feed = posix::Chosen().feed.get();
    if (feed == nullptr) return ClockKeeper::kProgram;
    feed->Open();
    return feed->Keeper();
}

void HandDaemonSample(double reading, double offset, int leap) {
    if (posix::DaemonFeed* feed = posix::Chosen().feed.get()) feed->HandSample(reading, offset, leap);
}

std::vector<double> HandedDaemonOffsets() {
    const posix::DaemonFeed* feed = posix::Chosen().feed.get();
    return feed != nullptr ? feed->Offsets() : std::vector<double>{};
}

}  // namespace platform::backend

// The table of the clocks that VEREVO_CLOCK names, and how each entry reads
// its argument.
#include "posix/clock_kinds.h"

#include <iterator>

#include "portable/backend.h"
#include "posix/clock.h"
#include "posix/daemon_feed/shm_sink.h"
#include "posix/daemon_feed/sock_sink.h"
#include "posix/read_only_clock.h"
#include "posix/system_clock.h"

namespace platform::posix {
namespace {

constexpr int kLastUnit = 255;  // ntpd's addresses 127.127.28.0 to .255

Fault BadClockSetting(const std::string& setting, const std::string& why) {
    return Fault(FaultKind::kBadSetting, "Illegal function call", "VEREVO_CLOCK=\"" + setting + "\": " + why);
}

std::unique_ptr<WallClock> MakeSystemClock() { return std::make_unique<SystemClock>(SetRealtimeClock); }

// Starts at the system clock's time or at VEREVO_CLOCK_START (local), and is set only inside the process.
std::unique_ptr<WallClock> MakeVirtualClock() {
    const std::string start = backend::Environment("VEREVO_CLOCK_START");
    const double utc = start.empty() ? SystemClock(nullptr).Now() : ParseClockStart(start);
    return std::make_unique<VirtualClock>(utc, backend::Monotonic);
}

// The daemon keeps the system clock: the program only reads it.
std::unique_ptr<WallClock> MakeDaemonsClock() {
    return std::make_unique<ReadOnlyClock>(std::make_unique<SystemClock>(nullptr));
}

SinkOpener ParseSock(const std::string& setting, const std::string& path) {
    if (path.empty()) throw BadClockSetting(setting, "sock: needs the socket's path");
    return [path] { return MakeSockSink(path); };
}

SinkOpener ParseShm(const std::string& setting, const std::string& digits) {
    const int32_t unit = DigitsValue(digits, 3);
    if (unit < 0 || unit > kLastUnit) {
        throw BadClockSetting(setting, "the unit is a number from 0 to " + std::to_string(kLastUnit));
    }
    return [unit] { return MakeShmSink(unit); };
}

constexpr ClockKind kClockKinds[] = {
    {"system", "system", ClockKeeper::kProgram, MakeSystemClock, nullptr},
    {"virtual", "virtual", ClockKeeper::kProgram, MakeVirtualClock, nullptr},
    {"sock:", "sock:PATH", ClockKeeper::kDaemonSock, MakeDaemonsClock, ParseSock},
    {"shm:", "shm:UNIT", ClockKeeper::kDaemonShm, MakeDaemonsClock, ParseShm},
};

bool TakesArgument(const ClockKind& kind) { return kind.name.ends_with(':'); }

bool Names(const ClockKind& kind, const std::string& setting) {
    return TakesArgument(kind) ? setting.starts_with(kind.name) : setting == kind.name;
}

}  // namespace

const ClockKind* FindClockKind(const std::string& setting) {
    for (const ClockKind& kind : kClockKinds) {
        if (Names(kind, setting)) return &kind;
    }
    return nullptr;
}

std::string ClockArgument(const ClockKind& kind, const std::string& setting) {
    return TakesArgument(kind) ? setting.substr(kind.name.size()) : std::string();
}

Fault UnknownClockFault(const std::string& setting, bool feeds_only) {
    std::string forms;
    size_t listed = 0, listable = 0;
    for (const ClockKind& kind : kClockKinds) listable += !feeds_only || kind.parse_feed != nullptr;
    for (const ClockKind& kind : kClockKinds) {
        if (feeds_only && kind.parse_feed == nullptr) continue;
        if (listed > 0) forms += listed + 1 == listable ? " or " : ", ";
        forms += kind.form;
        ++listed;
    }
    return BadClockSetting(setting, "use " + forms);
}

}  // namespace platform::posix

// The clocks that VEREVO_CLOCK names, in one table: the program's own
// (system, virtual) and the time daemons' feeds (sock:PATH, shm:UNIT).
// Another feed is one more entry there and a sink of its own.
#pragma once

#include <memory>
#include <string>
#include <string_view>

#include "platform.h"
#include "portable/wall_clock.h"
#include "posix/daemon_feed/sample_sink.h"

namespace platform::posix {

struct ClockKind {
    // The whole setting ("system"), or its prefix when it ends in ':'
    // ("sock:"), the rest of the setting being the argument.
    std::string_view name;
    // The setting's form, as the fault that lists them shows it ("sock:PATH").
    std::string_view form;
    ClockKeeper keeper;
    // The clock that the run reads, and sets when the program keeps it; a
    // fault now when what it is made from is malformed.
    std::unique_ptr<WallClock> (*make_clock)();
    // Only for a daemon's feed, null for a clock the program keeps: the way to
    // its sink, from the setting and its argument, a fault now when they are
    // malformed; the sink opens later, when the opener is called.
    SinkOpener (*parse_feed)(const std::string& setting, const std::string& argument);
};

// The kind that setting names; null when none does.
const ClockKind* FindClockKind(const std::string& setting);

// What follows the kind's prefix in setting: empty for a whole-word setting.
std::string ClockArgument(const ClockKind& kind, const std::string& setting);

// The fault of a setting that names no kind (of feed, when feeds_only): it
// lists the forms of all, "use system, virtual, sock:PATH or shm:UNIT".
Fault UnknownClockFault(const std::string& setting, bool feeds_only);

}  // namespace platform::posix

// The sample sinks that a setting names, as the table of clock kinds reads it.
#include "posix/daemon_feed/sample_sink.h"

#include "posix/clock_kinds.h"

namespace platform::posix {

bool NamesSampleSink(const std::string& clock_setting) {
    const ClockKind* kind = FindClockKind(clock_setting);
    return kind != nullptr && kind->parse_feed != nullptr;
}

std::unique_ptr<SampleSink> MakeSampleSink(const std::string& clock_setting) {
    if (!NamesSampleSink(clock_setting)) throw UnknownClockFault(clock_setting, true);
    const ClockKind& kind = *FindClockKind(clock_setting);
    return kind.parse_feed(clock_setting, ClockArgument(kind, clock_setting))();
}

}  // namespace platform::posix

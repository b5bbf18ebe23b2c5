// The way to the time daemon that keeps the clock: each sample handed to its
// sink and traced.
#include "posix/daemon_feed/daemon_feed.h"

#include <cstdio>
#include <utility>

#include "portable/backend.h"
#include "posix/system_clock.h"

namespace platform::posix {

DaemonFeed::DaemonFeed(ClockKeeper keeper, SinkOpener open_sink)
    : keeper_(keeper), open_sink_(std::move(open_sink)) {}

void DaemonFeed::Open() {
    if (!sink_) sink_ = open_sink_();
}

void DaemonFeed::HandSample(double reading, double offset, int leap) {
    Open();
    const timespec received = TimespecOf(reading);
    sink_->Deliver(received, offset, leap);
    offsets_.push_back(offset);
    char line[96];
    std::snprintf(line, sizeof line, "sample %lld.%09ld offset %+.6f leap %d",
                  static_cast<long long>(received.tv_sec), received.tv_nsec, offset, leap);
    backend::Trace(line);
}

}  // namespace platform::posix

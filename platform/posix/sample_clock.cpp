// Samples for a time daemon from the settings the program makes at each
// on-time marker.
#include "posix/sample_clock.h"

#include <cstdio>
#include <string>
#include <utility>

#include "portable/backend.h"

namespace platform::posix {

SampleClock::SampleClock(OpenSink open_sink, SystemClock::ReadRealtime read_realtime)
    : open_sink_(std::move(open_sink)), read_realtime_(read_realtime), system_(nullptr, read_realtime) {}

double SampleClock::LocalNow() { return system_.LocalNow(); }

double SampleClock::SettingNow() { return marker_ ? marker_->local_seconds : system_.SettingNow(); }

void SampleClock::SetUtcOffset(int hours) { system_.SetUtcOffset(hours); }

bool SampleClock::FeedsDaemon() {
    Sink();
    return true;
}

SampleSink& SampleClock::Sink() {
    if (!sink_) sink_ = open_sink_();
    return *sink_;
}

void SampleClock::SetLocalNow(double local_seconds) {
    if (!marker_) {
        marker_ = Marker{read_realtime_(), local_seconds};
        return;
    }
    const Marker marker{marker_->received, local_seconds};
    marker_.reset();
    const double utc = system_.UtcOf(marker.local_seconds);
    const double offset = (utc - static_cast<double>(marker.received.tv_sec)) -
                          static_cast<double>(marker.received.tv_nsec) / 1e9;
    Sink().Hand(marker.received, offset, leap_);
    offsets_.push_back(offset);
    char line[96];
    std::snprintf(line, sizeof line, "sample %lld.%09ld offset %+.6f leap %d",
                  static_cast<long long>(marker.received.tv_sec), marker.received.tv_nsec, offset, leap_);
    backend::Trace(line);
}

}  // namespace platform::posix

// Samples for a time daemon from the settings the program makes at each
// on-time marker.
#include "posix/sample_clock.h"

#include <cstdio>
#include <string>
#include <utility>

#include "platform.h"
#include "portable/backend.h"

namespace platform::posix {

SampleClock::SampleClock(OpenSink open_sink, SystemClock::ReadRealtime read_realtime)
    : open_sink_(std::move(open_sink)), system_(nullptr, read_realtime) {}

double SampleClock::LocalNow() { return system_.LocalNow(); }

double SampleClock::SettingNow() { return system_.SettingNow(); }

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
    static_cast<void>(local_seconds);
    throw Fault("Illegal function call", "the clock is kept by a time daemon and is not set");
}

void SampleClock::HandSample(double reading, double offset, int leap) {
    // The reading is the program's local time, made from the system clock with the program's own offset:
    // the same offset turns it back into the system clock's UTC.
    const timespec received = TimespecOf(system_.UtcOf(reading));
    Sink().Hand(received, offset, leap);
    offsets_.push_back(offset);
    char line[96];
    std::snprintf(line, sizeof line, "sample %lld.%09ld offset %+.6f leap %d",
                  static_cast<long long>(received.tv_sec), received.tv_nsec, offset, leap);
    backend::Trace(line);
}

}  // namespace platform::posix

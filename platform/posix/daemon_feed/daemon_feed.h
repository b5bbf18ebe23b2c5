// The way to the time daemon that keeps the clock (VEREVO_CLOCK=sock:PATH or
// shm:UNIT): the samples handed to its sink, one a call.
#pragma once

#include <functional>
#include <memory>
#include <vector>

#include "platform.h"
#include "posix/daemon_feed/sample_sink.h"

namespace platform::posix {

// The program reads the clock (UTC) once the call has its estimate and hands
// the estimate's offset of the service's time from that reading; the reading
// is the sample's receive time.
class DaemonFeed {
public:
    // keeper: the daemon and its way in (SOCK or SHM); open_sink is called
    // once, at the first Open or the first sample.
    DaemonFeed(ClockKeeper keeper, SinkOpener open_sink);

    ClockKeeper Keeper() const { return keeper_; }

    // Opens the daemon's socket or segment if it is not open yet; a daemon
    // that is not there is a fault.
    void Open();
    // When the clock read reading (UTC seconds), the
    // service's time was reading + offset seconds; leap 0, 1 or 2.
    void HandSample(double reading, double offset, int leap);
    // The offsets handed so far, seconds, oldest first.
    const std::vector<double>& Offsets() const { return offsets_; }

private:
    ClockKeeper keeper_;
    SinkOpener open_sink_;
    std::unique_ptr<SampleSink> sink_;
    std::vector<double> offsets_;
};

}  // namespace platform::posix

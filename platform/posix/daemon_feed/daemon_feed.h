// The way to the time daemon that keeps the clock (VEREVO_CLOCK=sock:PATH or
// shm:UNIT): one sample for each on-time marker, handed to its sink.
#pragma once

#include <functional>
#include <memory>
#include <vector>

#include "posix/daemon_feed/sample_sink.h"
#include "posix/system_clock.h"

namespace platform::posix {

// The program reads the clock at each on-time marker and hands the offset of
// the service's time from that reading; the reading, turned into UTC with the
// program's offset, is the sample's receive time.
class DaemonFeed {
public:
    using OpenSink = std::function<std::unique_ptr<SampleSink>()>;
    // open_sink is called once, at the first Open or the first sample. clock
    // is the system clock that the readings come from: its UTC offset turns
    // them back into UTC.
    DaemonFeed(OpenSink open_sink, std::shared_ptr<const SystemClock> clock);

    // Opens the daemon's socket or segment if it is not open yet; a daemon
    // that is not there is a fault.
    void Open();
    // When the clock read reading (the program's own local time, seconds), the
    // service's time was reading + offset seconds; leap 0, 1 or 2.
    void HandSample(double reading, double offset, int leap);
    // The offsets handed so far, seconds, oldest first.
    const std::vector<double>& Offsets() const { return offsets_; }

private:
    OpenSink open_sink_;
    std::unique_ptr<SampleSink> sink_;
    std::shared_ptr<const SystemClock> clock_;
    std::vector<double> offsets_;
};

}  // namespace platform::posix

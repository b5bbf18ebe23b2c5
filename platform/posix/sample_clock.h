// The clock of VEREVO_CLOCK=sock:PATH and shm:UNIT: read as the system
// clock, never set; each setting at an on-time marker becomes a sample for
// the time daemon that keeps the clock.
#pragma once

#include <ctime>
#include <functional>
#include <memory>
#include <vector>

#include "portable/wall_clock.h"
#include "posix/sample_sink.h"
#include "posix/system_clock.h"

namespace platform::posix {

// The program reads the clock at each on-time marker and hands the offset of
// the service's time from that reading; the reading, turned into UTC with the
// program's offset, is the sample's receive time.
class SampleClock final : public WallClock {
public:
    using OpenSink = std::function<std::unique_ptr<SampleSink>()>;
    // open_sink is called once, at the first FeedsDaemon or the first sample.
    // read_realtime stands for clock_gettime of CLOCK_REALTIME, as for SystemClock.
    explicit SampleClock(OpenSink open_sink,
                         SystemClock::ReadRealtime read_realtime = SystemClock::ReadRealtimeClock);

    // The system's local time, as `date` shows it.
    double LocalNow() override;
    // UTC less the program's offset, as for the system clock.
    double SettingNow() override;
    // Never set: a setting is a fault.
    void SetLocalNow(double local_seconds) override;
    void SetUtcOffset(int hours) override;
    bool FeedsDaemon() override;
    void HandSample(double reading, double offset, int leap) override;
    std::vector<double> HandedOffsets() override { return offsets_; }

private:
    SampleSink& Sink();

    OpenSink open_sink_;
    std::unique_ptr<SampleSink> sink_;
    SystemClock system_;
    std::vector<double> offsets_;
};

}  // namespace platform::posix

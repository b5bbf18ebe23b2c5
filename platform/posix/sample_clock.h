// The clock of VEREVO_CLOCK=sock:PATH and shm:UNIT: read as the system
// clock, never set; each setting at an on-time marker becomes a sample for
// the time daemon that keeps the clock.
#pragma once

#include <ctime>
#include <functional>
#include <memory>
#include <optional>
#include <vector>

#include "portable/wall_clock.h"
#include "posix/sample_sink.h"
#include "posix/system_clock.h"

namespace platform::posix {

// The program sets the time at the marker and then the date, both in its own
// local time: the first setting takes the system clock's moment as the
// sample's receive time, the second completes the service's time of that
// moment and hands the sample.
class SampleClock final : public WallClock {
public:
    using OpenSink = std::function<std::unique_ptr<SampleSink>()>;
    // open_sink is called once, at the first FeedsDaemon or the first sample.
    // read_realtime stands for clock_gettime of CLOCK_REALTIME, as for SystemClock.
    explicit SampleClock(OpenSink open_sink,
                         SystemClock::ReadRealtime read_realtime = SystemClock::ReadRealtimeClock);

    // The system's local time, as `date` shows it.
    double LocalNow() override;
    // The marker's moment while its sample waits for its date; otherwise UTC less the program's offset.
    double SettingNow() override;
    void SetLocalNow(double local_seconds) override;
    void SetUtcOffset(int hours) override;
    bool FeedsDaemon() override;
    void SetLeap(int leap) override { leap_ = leap; }
    std::vector<double> HandedOffsets() override { return offsets_; }

private:
    struct Marker {
        timespec received;    // the system clock (UTC) at the marker
        double local_seconds; // the service's time of it, in the program's local time
    };
    SampleSink& Sink();

    OpenSink open_sink_;
    std::unique_ptr<SampleSink> sink_;
    SystemClock::ReadRealtime read_realtime_;
    SystemClock system_;
    int leap_ = 0;
    std::optional<Marker> marker_;
    std::vector<double> offsets_;
};

}  // namespace platform::posix

// Where the calls' samples go when a time daemon, not this program, keeps
// the clock: chronyd's refclock SOCK (`sock:PATH`) or the NTP shared-memory
// segment of a unit (`shm:UNIT`), for chronyd's refclock SHM and ntpd.
#pragma once

#include <ctime>
#include <functional>
#include <memory>
#include <string>

namespace platform::posix {

class SampleSink {
public:
    virtual ~SampleSink() = default;
    // Delivers one sample to the daemon. receive_time: the system clock
    // (CLOCK_REALTIME, UTC) when it was read for the sample. offset_seconds: the
    // service's time minus receive_time; positive when the system clock is
    // behind. leap: 0 none, 1 a second inserted at the end of this UTC month,
    // 2 one deleted. A daemon that is gone or cannot be reached is a fault.
    virtual void Deliver(const timespec& receive_time, double offset_seconds, int leap) = 0;
};

// A sink as a setting names it, opened when called: a daemon that is not
// there is a fault then.
using SinkOpener = std::function<std::unique_ptr<SampleSink>()>;

// The sink that clock_setting names, opened now: "sock:PATH" or "shm:UNIT"
// (0 to 255), as the table of clock kinds reads them. A malformed setting is
// a fault, and so is a SOCK socket that no chronyd listens on or a segment
// that no daemon has made and attached.
std::unique_ptr<SampleSink> MakeSampleSink(const std::string& clock_setting);

// Whether clock_setting names a sample sink at all ("sock:" or "shm:" in front).
bool NamesSampleSink(const std::string& clock_setting);

}  // namespace platform::posix

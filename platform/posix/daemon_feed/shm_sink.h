// Samples in the NTP shared-memory segment of a unit.
#pragma once

#include <memory>

#include "posix/daemon_feed/sample_sink.h"

namespace platform::posix {

// The sink of the segment of unit (0 to 255), attached now: a segment that
// no daemon has made, or that no process has attached, is a fault here.
std::unique_ptr<SampleSink> MakeShmSink(int unit);

}  // namespace platform::posix

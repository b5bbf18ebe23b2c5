// The samples of a call: how many it takes, one at each agreeing marker, and
// their median.
#include "samples.h"

#include <algorithm>
#include <cmath>
#include <cstdio>

#include "main_sequence.h"
#include "platform.h"
#include "run_state.h"

namespace sequence {
namespace {

constexpr int16_t kDefaultSamples = 8;
constexpr int kMostSamples = 99;
// The last marker is taken by this many seconds after the start: the hang-up's two pauses and the
// modem's answer fit in the rest, before the watchdog's tick after kRunLimit.
constexpr float kLastMarkerBy = kRunLimit - 5.0f;
// Agreeing markers are milliseconds apart; half a second apart they are no longer of one frame.
constexpr double kNewFrame = 0.5;

int16_t SamplesWanted() {
    const std::string text = platform::Environment("VEREVO_SAMPLES");
    if (text.empty()) return kDefaultSamples;
    const int32_t samples = platform::DigitsValue(text, 2);
    if (samples < 1) {
        throw platform::Fault("Illegal function call", "VEREVO_SAMPLES=\"" + text + "\": a whole number from 1 to " +
                                                           std::to_string(kMostSamples));
    }
    return static_cast<int16_t>(samples);
}

}  // namespace

void ClockPreparation() {
    platform::DaemonFeedOpen();
    ThisRun.Samples = SamplesWanted();
}

void TakeSample(const OnTimeMarker& marker) {
    const double service_time = ServiceTimeAtArrival(marker) + ThisRun.Delay;
    // A line whose local day the clock cannot take gives nothing to set it by.
    if (!IsSettableDay(LocalDay(service_time))) return;
    const double offset = service_time - marker.clock;
    // Offsets a second or more apart belong to different frames: the service's time jumped by a leap second
    // the chain did not see, or someone stepped the clock. The latest frame is the one to set by.
    if (!ThisRun.Offsets.empty() && std::fabs(offset - ThisRun.Offsets.back()) >= kNewFrame) {
        platform::Trace("the offsets taken so far are dropped: the service's time or the clock jumped");
        ThisRun.Offsets.clear();
    }
    ThisRun.Offsets.push_back(offset);
    const TimeCode& line = *marker.line;
    char text[96];
    std::snprintf(text, sizeof text, "marker %c %05d %02d:%02d:%02d UTC offset %+.6f", marker.marker, line.mjd,
                  line.hour, line.minute, line.second, offset);
    platform::Trace(text);
    if (platform::DaemonFeedOpen()) platform::HandDaemonSample(marker.clock, offset, line.leap);
}

bool CallHasItsMarkers() {
    if (ThisRun.Offsets.empty()) return false;
    return ThisRun.Offsets.size() >= static_cast<size_t>(ThisRun.Samples) ||
           platform::MonotonicSeconds() >= LastMarkerDeadline();
}

double LastMarkerDeadline() { return ThisRun.StartTime + static_cast<double>(kLastMarkerBy); }

double Median(std::vector<double> values) {
    std::sort(values.begin(), values.end());
    const size_t middle = values.size() / 2;
    return values.size() % 2 == 1 ? values[middle] : (values[middle - 1] + values[middle]) / 2;
}

}  // namespace sequence

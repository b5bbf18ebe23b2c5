// The samples of a call: how many it takes, one at each agreeing marker, and
// when the call has them all.
#include "samples.h"

#include <cmath>
#include <cstdio>

#include "agreement.h"
#include "consensus.h"
#include "platform.h"
#include "run_limit.h"

namespace sequence {
namespace {

// The last marker is taken by this many seconds after the start: the hang-up's two pauses and the
// modem's answer fit in the rest, before the watchdog's tick after kRunLimit.
constexpr float kLastMarkerBy = kRunLimit - 5.0f;

}  // namespace

const TakenSample& KeptSample(const SampleSet& samples, size_t n) { return samples.Taken[samples.KeptFrom + n]; }

void TakeSample(SampleSet& samples, const ChainNews& news, double delay) {
    const OnTimeMarker& marker = *news.sample;
    const double service_time = ServiceTimeAtArrival(marker) + delay;
    // A line whose day the clock cannot take gives nothing to set it by.
    if (!IsSettableDay(UtcDay(service_time))) return;
    const TakenSample& taken = samples.Taken.emplace_back(TakenSample{
        service_time - marker.clock, marker.marker, *marker.line, news.chain, news.bridged, marker.after_late_echo});
    samples.Offsets.push_back(taken.offset);
    samples.From = marker.service;
    const TimeCode& line = taken.line;
    char text[136];
    std::snprintf(text, sizeof text, "marker %c %05d %02d:%02d:%02d UTC offset %+.6f%s%s", taken.marker, line.mjd,
                  line.hour, line.minute, line.second, taken.offset, taken.bridged ? " bridged" : "",
                  taken.after_late_echo ? " after a late echo" : "");
    platform::Trace(text);
}

void DropSamples(SampleSet& samples) {
    platform::Trace("'#' markers come: the " + std::to_string(samples.Offsets.size()) + " samples taken before are dropped");
    samples.Offsets.clear();
    samples.KeptFrom = samples.Taken.size();
}

void MoveChainsSamples(SampleSet& samples, int chain, int seconds) {
    for (size_t n = 0; n < samples.Offsets.size(); ++n) {
        if (KeptSample(samples, n).chain == chain) samples.Offsets[n] += seconds;
    }
}

bool CallHasItsMarkers(const SampleSet& samples, double start_time) {
    if (samples.Offsets.empty()) return false;
    const size_t wanted = static_cast<size_t>(samples.Samples);
    return (samples.Offsets.size() >= wanted && LargestFrame(samples.Offsets).size() >= wanted) ||
           platform::MonotonicSeconds() >= LastMarkerDeadline(start_time);
}

double LastMarkerDeadline(double start_time) { return start_time + static_cast<double>(kLastMarkerBy); }

}  // namespace sequence

// The samples of a call: how many it takes, one at each agreeing marker, the
// frames they fall into, and the estimate of one frame.
#include "samples.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <functional>
#include <limits>

#include "agreement.h"
#include "platform.h"
#include "run_limit.h"

namespace sequence {
namespace {

// The last marker is taken by this many seconds after the start: the hang-up's two pauses and the
// modem's answer fit in the rest, before the watchdog's tick after kRunLimit.
constexpr float kLastMarkerBy = kRunLimit - 5.0f;

// The median of sorted values first to last, both included.
double MedianOfRun(const std::vector<double>& sorted, size_t first, size_t last) {
    const size_t count = last - first + 1;
    return (sorted[first + (count - 1) / 2] + sorted[first + count / 2]) / 2;
}

}  // namespace

void ClockPreparation(SampleSet& samples, platform::ClockKeeper keeper, bool query) {
    const bool daemon = keeper != platform::ClockKeeper::kProgram;
    samples.Use = query ? SampleUse::kMeasure : daemon ? SampleUse::kHand : SampleUse::kStep;
    // Before the port is opened: a clock this process may not set would be found only after the paid call.
    if (samples.Use == SampleUse::kStep) platform::CheckClockSettable();
}

void TakeSample(SampleSet& samples, const ChainNews& news, double delay) {
    const OnTimeMarker& marker = *news.sample;
    const bool bridged = news.bridged;
    const double service_time = ServiceTimeAtArrival(marker) + delay;
    // A line whose day the clock cannot take gives nothing to set it by.
    if (!IsSettableDay(UtcDay(service_time))) return;
    const double offset = service_time - marker.clock;
    samples.Offsets.push_back(offset);
    samples.OffsetChains.push_back(news.chain);
    samples.OffsetsAfterLateEcho.push_back(marker.after_late_echo);
    samples.OffsetLeaps.push_back(marker.line->leap);
    samples.From = marker.service;
    const TimeCode& line = *marker.line;
    char text[136];
    std::snprintf(text, sizeof text, "marker %c %05d %02d:%02d:%02d UTC offset %+.6f%s%s", marker.marker, line.mjd,
                  line.hour, line.minute, line.second, offset, bridged ? " bridged" : "",
                  marker.after_late_echo ? " after a late echo" : "");
    platform::Trace(text);
}

void DropSamples(SampleSet& samples) {
    platform::Trace("'#' markers come: the " + std::to_string(samples.Offsets.size()) + " samples taken before are dropped");
    samples.Offsets.clear();
    samples.OffsetChains.clear();
    samples.OffsetsAfterLateEcho.clear();
    samples.OffsetLeaps.clear();
}

void MoveChainsSamples(SampleSet& samples, int chain, int seconds) {
    for (size_t n = 0; n < samples.Offsets.size(); ++n) {
        if (samples.OffsetChains[n] == chain) samples.Offsets[n] += seconds;
    }
}

bool CallHasItsMarkers(const SampleSet& samples, double start_time) {
    if (samples.Offsets.empty()) return false;
    const size_t wanted = static_cast<size_t>(samples.Samples);
    return (samples.Offsets.size() >= wanted && LargestFrame(samples.Offsets).size() >= wanted) ||
           platform::MonotonicSeconds() >= LastMarkerDeadline(start_time);
}

double LastMarkerDeadline(double start_time) { return start_time + static_cast<double>(kLastMarkerBy); }

std::vector<size_t> LargestFrameIndices(const std::vector<double>& offsets) {
    std::vector<size_t> order(offsets.size());
    for (size_t n = 0; n < order.size(); ++n) order[n] = n;
    std::stable_sort(order.begin(), order.end(), [&](size_t a, size_t b) { return offsets[a] < offsets[b]; });
    std::vector<double> sorted(offsets.size());
    for (size_t n = 0; n < order.size(); ++n) sorted[n] = offsets[order[n]];
    // A frame is a run of the sorted offsets; the calls are short, so every run is looked at.
    size_t best_first = 0, best_count = 0;
    double best_spread = std::numeric_limits<double>::infinity();
    for (size_t first = 0; first < sorted.size(); ++first) {
        for (size_t last = first; last < sorted.size(); ++last) {
            const double median = MedianOfRun(sorted, first, last);
            if (median - sorted[first] > kArrivalAgreement || sorted[last] - median > kArrivalAgreement) continue;
            const size_t count = last - first + 1;
            const double spread = sorted[last] - sorted[first];
            if (count > best_count || (count == best_count && spread < best_spread)) {
                best_first = first;
                best_count = count;
                best_spread = spread;
            }
        }
    }
    return {order.begin() + static_cast<std::ptrdiff_t>(best_first),
            order.begin() + static_cast<std::ptrdiff_t>(best_first + best_count)};
}

std::vector<double> LargestFrame(const std::vector<double>& offsets) {
    std::vector<double> frame;
    for (size_t index : LargestFrameIndices(offsets)) frame.push_back(offsets[index]);
    return frame;
}

std::vector<size_t> FrameSizes(std::vector<double> offsets) {
    std::vector<size_t> sizes;
    while (!offsets.empty()) {
        const std::vector<double> frame = LargestFrame(offsets);
        sizes.push_back(frame.size());
        // The frame is a run of the sorted offsets: take out one of each of its values.
        for (double value : frame) offsets.erase(std::find(offsets.begin(), offsets.end(), value));
    }
    return sizes;
}

FrameEstimate Estimate(std::vector<FrameMarker> frame) {
    FrameEstimate estimate;
    std::vector<double> offsets;  // of the markers that may be the least delayed, largest first
    for (const FrameMarker& marker : frame) {
        if (!marker.after_late_echo) offsets.push_back(marker.offset);
    }
    if (offsets.empty()) {
        for (const FrameMarker& marker : frame) offsets.push_back(marker.offset);
    } else {
        estimate.after_late_echo = frame.size() - offsets.size();
    }
    std::sort(offsets.begin(), offsets.end(), std::greater<>());
    const size_t count = offsets.size();
    // The largest group at the top that leads the rest by more than the rest's least delayed half spreads,
    // those left a majority. Only that half: how far the most delayed lag tells nothing of the early ones.
    for (size_t group = 1; 2 * group < count; ++group) {
        const double lead = offsets[group - 1] - offsets[group];
        const double rest_spread = offsets[group] - offsets[group + (count - group - 1) / 2];
        if (lead > std::max(rest_spread, kStandsApartLeast)) {
            estimate.standing_apart = group;
            estimate.apart_by = lead;
        }
    }
    const auto least_delayed = offsets.begin() + static_cast<std::ptrdiff_t>(estimate.standing_apart);
    const size_t rest = count - estimate.standing_apart;
    estimate.least_delayed = (rest + 3) / 4;  // [1, rest]
    double sum = 0;
    for (auto it = least_delayed; it != least_delayed + static_cast<std::ptrdiff_t>(estimate.least_delayed); ++it) {
        sum += *it;
    }
    estimate.offset = sum / static_cast<double>(estimate.least_delayed);
    return estimate;
}

}  // namespace sequence

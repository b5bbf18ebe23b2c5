// The estimate of a frame's markers from the least delayed that agree.
#include "estimate.h"

#include <algorithm>
#include <functional>

namespace sequence {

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

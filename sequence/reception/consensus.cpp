// The frames of a call's offsets and the consensus of the largest.
#include "consensus.h"

#include <algorithm>
#include <limits>

#include "agreement.h"

namespace sequence {
namespace {

// The median of sorted values first to last, both included.
double MedianOfRun(const std::vector<double>& sorted, size_t first, size_t last) {
    const size_t count = last - first + 1;
    return (sorted[first + (count - 1) / 2] + sorted[first + count / 2]) / 2;
}

}  // namespace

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

std::optional<std::string> NoConsensus(const std::vector<double>& offsets, size_t wanted,
                                       const std::vector<double>& frame) {
    const size_t samples = offsets.size();
    const size_t least = std::min(kLeastConsensus, wanted);
    if (2 * frame.size() > samples && frame.size() >= least) return std::nullopt;
    if (frame.size() < least) {
        return "only " + std::to_string(frame.size()) + " of the call's samples agree, fewer than " +
               std::to_string(least);
    }
    std::string sizes;
    for (const size_t size : FrameSizes(offsets)) sizes += (sizes.empty() ? "" : ", ") + std::to_string(size);
    return "the call's " + std::to_string(samples) + " samples fall into frames of " + sizes + ", none a majority";
}

}  // namespace sequence

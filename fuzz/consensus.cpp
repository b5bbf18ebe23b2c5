// Frames of a call's offsets and the estimate of one, by the fuzz targets' own rules.
#include "consensus.h"

#include <algorithm>
#include <cmath>
#include <functional>
#include <numeric>

namespace reckoning {
namespace {

constexpr double kAgreement = 0.025;
constexpr double kLeastLead = 0.0015;
constexpr size_t kLeastConsensus = 3;

// Whether sorted[first, last] is a frame: each within the agreement of the run's median.
bool IsFrame(const std::vector<double>& sorted, size_t first, size_t last, double widen) {
    const size_t count = last - first + 1;
    const double median = (sorted[first + (count - 1) / 2] + sorted[first + count / 2]) / 2;
    return median - sorted[first] <= kAgreement + widen && sorted[last] - median <= kAgreement + widen;
}

}  // namespace

size_t LargestFrame(const std::vector<double>& offsets, double widen) {
    std::vector<double> sorted = offsets;
    std::sort(sorted.begin(), sorted.end());
    size_t largest = 0;
    for (size_t first = 0; first < sorted.size(); ++first) {
        for (size_t last = first + largest; last < sorted.size(); ++last) {
            if (IsFrame(sorted, first, last, widen)) largest = std::max(largest, last - first + 1);
        }
    }
    return largest;
}

std::vector<double> FrameEstimates(const std::vector<Sample>& samples, size_t size, double widen) {
    std::vector<Sample> sorted = samples;
    std::sort(sorted.begin(), sorted.end(), [](const Sample& a, const Sample& b) { return a.offset < b.offset; });
    std::vector<double> offsets;
    for (const Sample& sample : sorted) offsets.push_back(sample.offset);
    std::vector<double> estimates;
    for (size_t first = 0; size > 0 && first + size <= sorted.size(); ++first) {
        if (!IsFrame(offsets, first, first + size - 1, widen)) continue;
        const std::vector<Sample> frame(sorted.begin() + static_cast<std::ptrdiff_t>(first),
                                        sorted.begin() + static_cast<std::ptrdiff_t>(first + size));
        for (double estimate : Estimates(frame, std::fabs(widen))) estimates.push_back(estimate);
    }
    return estimates;
}

std::vector<double> Estimates(const std::vector<Sample>& frame, double tolerance) {
    std::vector<double> offsets;
    for (const Sample& sample : frame) {
        if (!sample.after_late_echo) offsets.push_back(sample.offset);
    }
    if (offsets.empty()) {
        for (const Sample& sample : frame) offsets.push_back(sample.offset);
    }
    std::sort(offsets.begin(), offsets.end(), std::greater<>());
    const size_t count = offsets.size();
    size_t surely_dropped = 0;
    std::vector<size_t> maybe_dropped;
    for (size_t group = 1; 2 * group < count; ++group) {
        const size_t rest = count - group;
        const double lead = offsets[group - 1] - offsets[group];
        const double larger_half = offsets[group] - offsets[group + (rest - 1) / 2];
        const double above = lead - std::max(larger_half, kLeastLead);
        if (above > tolerance) {
            surely_dropped = group;
        } else if (above >= -tolerance) {
            maybe_dropped.push_back(group);
        }
    }
    auto mean_of_largest_quarter = [&offsets](size_t dropped) {
        const size_t left = offsets.size() - dropped;
        const size_t quarter = (left + 3) / 4;
        const auto from = offsets.begin() + static_cast<std::ptrdiff_t>(dropped);
        return std::accumulate(from, from + static_cast<std::ptrdiff_t>(quarter), 0.0) / static_cast<double>(quarter);
    };
    // The largest group that stands apart is dropped: the sure one, or any of the maybes above it.
    std::vector<double> estimates{mean_of_largest_quarter(surely_dropped)};
    for (size_t group : maybe_dropped) {
        if (group > surely_dropped) estimates.push_back(mean_of_largest_quarter(group));
    }
    return estimates;
}

size_t LeastConsensus(int wanted) { return std::min(kLeastConsensus, static_cast<size_t>(std::max(wanted, 1))); }

}  // namespace reckoning

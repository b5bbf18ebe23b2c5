// Frames of a call's offsets and the estimate of one, by the fuzz targets' own rules.
#include "consensus.h"

#include <algorithm>
#include <cmath>
#include <functional>
#include <numeric>

namespace reckoning {
namespace {

constexpr double kAgreement = 0.025;
constexpr double kHalfCharacter = 0.5 * 10.0 / 1200.0;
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

std::vector<double> FrameEstimates(const std::vector<double>& offsets, size_t size, double widen) {
    std::vector<double> sorted = offsets;
    std::sort(sorted.begin(), sorted.end());
    std::vector<double> estimates;
    for (size_t first = 0; size > 0 && first + size <= sorted.size(); ++first) {
        if (!IsFrame(sorted, first, first + size - 1, widen)) continue;
        const std::vector<double> frame(sorted.begin() + static_cast<std::ptrdiff_t>(first),
                                        sorted.begin() + static_cast<std::ptrdiff_t>(first + size));
        for (double estimate : Estimates(frame, std::fabs(widen))) estimates.push_back(estimate);
    }
    return estimates;
}

std::vector<double> Estimates(std::vector<double> frame, double tolerance) {
    std::sort(frame.begin(), frame.end(), std::greater<>());
    auto mean_of_largest_quarter = [&frame](size_t dropped) {
        const size_t left = frame.size() - dropped;
        const size_t quarter = (left + 3) / 4;
        const auto from = frame.begin() + static_cast<std::ptrdiff_t>(dropped);
        return std::accumulate(from, from + static_cast<std::ptrdiff_t>(quarter), 0.0) / static_cast<double>(quarter);
    };
    if (frame.size() < 3) return {mean_of_largest_quarter(0)};
    const double above = frame[0] - frame[1] - kHalfCharacter;
    if (std::fabs(above) <= tolerance) return {mean_of_largest_quarter(0), mean_of_largest_quarter(1)};
    return {mean_of_largest_quarter(above > 0 ? 1 : 0)};
}

size_t LeastConsensus(int wanted) { return std::min(kLeastConsensus, static_cast<size_t>(std::max(wanted, 1))); }

}  // namespace reckoning

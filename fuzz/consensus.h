// The consensus of a call's samples by the fuzz targets' own rules: frames
// (runs of the sorted offsets, each within the agreement of the run's
// median), which of them may set the clock, and the estimate of one frame
// (the mean of its least-delayed quarter of those that agree).
#pragma once

#include <cstddef>
#include <vector>

namespace reckoning {

// The size of the largest frame of offsets (seconds), with the agreement
// widened by widen seconds (negative: narrowed), so that a frame found with
// a narrowed agreement is surely one, and none is missed with a widened one.
size_t LargestFrame(const std::vector<double>& offsets, double widen);

// A sample as the estimate weighs it: its offset (seconds), and whether the
// program told that it came after a late echo of its own.
struct Sample {
    double offset = 0;
    bool after_late_echo = false;
};

// The estimates of every frame of exactly size of the samples, the
// agreement widened by widen.
std::vector<double> FrameEstimates(const std::vector<Sample>& samples, size_t size, double widen);

// The estimate of a frame: of its samples, those not after a late echo (all
// of them when none is left), sorted from the largest offset down; the
// largest group at the top, fewer than half of them, that leads the rest by
// more than the spread of the rest's larger half and by more than 1.5 ms is
// dropped; of the m left, the mean of the first ceil(m / 4). Every estimate
// that a comparison within tolerance seconds of its threshold allows.
std::vector<double> Estimates(const std::vector<Sample>& frame, double tolerance);

// The least number of samples that a frame which sets the clock holds: three, or the samples the call
// wants when fewer.
size_t LeastConsensus(int wanted);

}  // namespace reckoning

// The consensus of a call's samples by the fuzz targets' own rules: frames
// (runs of the sorted offsets, each within the agreement of the run's
// median), which of them may set the clock, and the estimate of one frame
// (the mean of its least-delayed quarter).
#pragma once

#include <cstddef>
#include <vector>

namespace reckoning {

// The size of the largest frame of offsets (seconds), with the agreement
// widened by widen seconds (negative: narrowed), so that a frame found with
// a narrowed agreement is surely one, and none is missed with a widened one.
size_t LargestFrame(const std::vector<double>& offsets, double widen);

// The estimates of every frame of exactly size of the offsets, the
// agreement widened by widen.
std::vector<double> FrameEstimates(const std::vector<double>& offsets, size_t size, double widen);

// The estimate of a frame: sorted from the largest offset down, the
// largest is dropped when there are at least three and it stands more than
// half a character time above the next; of the m left, the mean of the
// first ceil(m / 4). Both estimates when the drop lies within tolerance
// seconds of its threshold.
std::vector<double> Estimates(std::vector<double> frame, double tolerance);

// The least number of samples that a frame which sets the clock holds: three, or the samples the call
// wants when fewer.
size_t LeastConsensus(int wanted);

}  // namespace reckoning

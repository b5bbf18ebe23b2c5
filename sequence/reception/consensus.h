// The consensus of a call's samples: the frames their offsets fall into,
// and whether the largest holds enough of them to set the clock.
#pragma once

#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>
#include <vector>

namespace sequence {

// The largest frame of offsets (seconds): the indices of offsets that each
// lie within kArrivalAgreement of the frame's median, in ascending order of
// their offsets. Of two as large, the narrower; empty for no offsets.
std::vector<size_t> LargestFrameIndices(const std::vector<double>& offsets);

// The offsets of the largest frame, ascending.
std::vector<double> LargestFrame(const std::vector<double>& offsets);

// The sizes of the frames that offsets fall into, largest first: the largest
// frame, then the largest of the rest, and so on.
std::vector<size_t> FrameSizes(std::vector<double> offsets);

// A frame that may set the clock holds more than half of the call's samples
// and at least this many (or the samples the call wants, when fewer).
inline constexpr size_t kLeastConsensus = 3;

// Why the offsets (seconds) of a call that wanted that many samples set
// nothing, frame being their largest; nothing when that frame holds a
// majority of them and at least kLeastConsensus (or wanted, when fewer).
std::optional<std::string> NoConsensus(const std::vector<double>& offsets, size_t wanted,
                                       const std::vector<double>& frame);

}  // namespace sequence

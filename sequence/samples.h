// The samples of a call: one for each agreeing on-time marker, each the
// offset of the service's time from the clock; the frames they fall into,
// and the estimate of one frame.
#pragma once

#include <cstdint>
#include <optional>
#include <vector>

#include "agreement.h"
#include "line_timing.h"
#include "time_code.h"

namespace sequence {

// What a call's samples are for.
enum class SampleUse {
    kStep,     // the clock is stepped once by their estimate
    kHand,     // a time daemon keeps the clock: each is handed to it as it is taken
    kMeasure,  // verevo --query: their estimate is told, and nothing is changed
};

// The samples of a call.
struct SampleSet {
    int16_t Samples = 1;            // on-time markers the call takes: VEREVO_SAMPLES, default 8
    SampleUse Use = SampleUse::kStep;
    std::vector<double> Offsets;    // seconds, of each marker taken: the service's time less the clock's
    std::vector<int> OffsetChains;  // the id of the chain each of Offsets came from
    std::optional<Service> From;    // the service whose markers they are; nothing before the first
};

// The estimate that a call came to.
struct CallEstimate {
    double offset = 0;   // seconds, the service's time less the clock's (positive: the clock was behind)
    double spread = 0;   // seconds, the largest less the smallest offset of the frame it was taken from
    size_t markers = 0;  // the markers of that frame
};

// The markers a call takes, VEREVO_SAMPLES (default 8), into samples, and
// what they are for: only measured when query (no time daemon's feed is then
// opened); else handed to a time daemon, whose socket or segment is opened
// now, before the call; or else to step the clock, when a clock that this
// process may not set is a fault now.
void ClockPreparation(SampleSet& samples, bool query);

// Records the offset of news's sample, of its chain: seconds of the
// service's UTC at the marker's arrival, plus delay (VEREVO_DELAY, seconds),
// less the clock's UTC reading then (positive: the clock is behind); traced
// bridged when its line is the label its chain gave it. Samples for a time
// daemon are handed on to it.
void TakeSample(SampleSet& samples, const ChainNews& news, double delay);

// Moves the offsets that chain gave by seconds, the jump of the service's
// time at a leap second that the chain passed.
void MoveChainsSamples(SampleSet& samples, int chain, int seconds);

// True once the call has its markers: one frame holds as many as the call
// wants, or the last marker's deadline has come and the call has any.
// start_time: monotonic seconds at the start of the run or of the call.
bool CallHasItsMarkers(const SampleSet& samples, double start_time);

// Monotonic seconds by which the call that started at start_time (monotonic
// seconds) takes its last marker: from then on the call has its markers if it
// has any, so the call loop wakes then even when no byte comes.
double LastMarkerDeadline(double start_time);

// The largest frame of offsets (seconds), ascending: offsets that each lie
// within kArrivalAgreement of the frame's median. Of two as large, the
// narrower; empty for no offsets.
std::vector<double> LargestFrame(std::vector<double> offsets);

// The sizes of the frames that offsets fall into, largest first: the largest
// frame, then the largest of the rest, and so on.
std::vector<size_t> FrameSizes(std::vector<double> offsets);

// A frame that may set the clock holds more than half of the call's samples
// and at least this many (or the samples the call wants, when fewer).
inline constexpr size_t kLeastConsensus = 3;

// The estimate of a frame's offsets (seconds), from the least delayed: noise
// on a line only ever delays a marker, and a late marker gives a smaller
// offset. Of the offsets from the largest down, the largest is dropped when
// there are at least three and it stands more than kStandsOut above the next
// (a marker that a bit error made early); the estimate is the mean of the
// largest quarter of the rest (at least one: of 8, the two largest).
double Estimate(std::vector<double> frame);

// An offset this far (seconds) above all the others came early: half a
// character, less than a byte taken for the on-time one but more than the
// two least delayed markers of a frame lie apart but by rare chance.
inline constexpr double kStandsOut = 0.5 * kCharacterTime;  // 4.2 ms

}  // namespace sequence

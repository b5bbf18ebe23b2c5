// The samples of a call: one for each agreeing on-time marker, each the
// offset of the service's time from the clock; the frames they fall into,
// and the estimate of one frame.
#pragma once

#include <cstdint>
#include <optional>
#include <vector>

#include "agreement.h"
#include "platform.h"
#include "line_timing.h"
#include "time_code.h"

namespace sequence {

// What a call's samples are for.
enum class SampleUse {
    kStep,     // the clock is stepped once by their estimate
    kHand,     // a time daemon keeps the clock: their estimate is handed to it as one sample
    kMeasure,  // verevo --query: their estimate is told, and nothing is changed
};

// The samples of a call.
struct SampleSet {
    int16_t Samples = 1;            // on-time markers the call takes: VEREVO_SAMPLES (SamplesLookup)
    SampleUse Use = SampleUse::kStep;
    std::vector<double> Offsets;    // seconds, of each marker taken: the service's time less the clock's
    std::vector<int> OffsetChains;  // the id of the chain each of Offsets came from
    std::vector<bool> OffsetsAfterLateEcho;  // each of Offsets came after a late echo (Loopback)
    std::vector<int> OffsetLeaps;   // the leap announcement of each of Offsets' lines: 0 none, 1 insert, 2 delete
    std::optional<Service> From;    // the service whose markers they are; nothing before the first
};

// The estimate that a call came to.
struct CallEstimate {
    double offset = 0;   // seconds, the service's time less the clock's (positive: the clock was behind)
    double spread = 0;   // seconds, the largest less the smallest offset of the frame it was taken from
    size_t markers = 0;  // the markers of that frame
};

// What a call's samples are for: only measured when query; else their estimate handed
// to a time daemon when keeper is one (its feed opened before, by
// platform::OpenClockKeeper); or else to step the clock, when a clock that
// this process may not set is a fault now.
void ClockPreparation(SampleSet& samples, platform::ClockKeeper keeper, bool query);

// Records the offset of news's sample, of its chain: seconds of the
// service's UTC at the marker's arrival, plus delay (VEREVO_DELAY, seconds),
// less the clock's UTC reading then (positive: the clock is behind); traced
// bridged when its line is the label its chain gave it. Nothing reaches a
// time daemon here: the call does not know its frames yet.
void TakeSample(SampleSet& samples, const ChainNews& news, double delay);

// Drops the samples taken so far, and traces how many: those of the '*'
// markers of a service whose loop-back has come to hold, which '#' markers
// now replace.
void DropSamples(SampleSet& samples);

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

// The markers at the top of a frame stand apart from the rest when they lead
// them by more than the least delayed half of the rest spread, and never by
// less than this (seconds). On a modulated line a genuine marker waits for
// its symbol, up to 1.67 ms at 600 baud: it leads the others by more than
// this only when it waited none and every one of them nearly a whole symbol.
inline constexpr double kStandsApartLeast = 0.0015;

// A marker of a frame as the estimate weighs it.
struct FrameMarker {
    double offset = 0;             // seconds
    bool after_late_echo = false;  // it may be early: a late echo of the program's swelled its advance
};

// What the estimate of a frame came to, and what it left out.
struct FrameEstimate {
    double offset = 0;           // seconds, the mean of the least delayed of what is left
    size_t after_late_echo = 0;  // markers left out as they came after a late echo
    size_t standing_apart = 0;   // markers left out as they stood apart ahead of the rest
    double apart_by = 0;         // seconds by which the last of those led the first of the rest
    size_t least_delayed = 0;    // the markers whose mean the offset is
};

// The estimate of a frame's markers, from the least delayed: noise on a line
// only ever delays a marker, and a late marker gives a smaller offset. But
// the least delayed are taken only when they agree with the rest: markers
// after a late echo are left out (all are kept when that would leave none);
// then, of the offsets from the largest down, the largest group that stands
// apart from the rest (kStandsApartLeast) is left out, as long as those left
// are more than half of the markers: a noise byte taken for a marker, or a
// far end that sent some early, puts them ahead. The estimate is the mean of
// the largest quarter of what is left (at least one: of 8, the two largest).
FrameEstimate Estimate(std::vector<FrameMarker> frame);

}  // namespace sequence

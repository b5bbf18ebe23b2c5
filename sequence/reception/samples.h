// The samples of a call: one for each agreeing on-time marker, each the
// offset of the service's time from the clock.
#pragma once

#include <cstddef>
#include <cstdint>
#include <optional>
#include <vector>

#include "agreement.h"
#include "estimate.h"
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

// A sample as the call took it.
struct TakenSample {
    double offset = 0;             // seconds as taken, before any leap second moved it: the service's time
                                   // less the clock's (positive: the clock was behind)
    char marker = 0;               // its on-time marker, '*' or '#'
    TimeCode line;                 // the line whose UTC second it stands for, and its leap announcement
    int chain = 0;                 // the id of the chain it came from
    bool bridged = false;          // its line is the label its chain gave it, not one that came whole
    bool after_late_echo = false;  // it came after a late echo (Loopback)
};

// The samples of a call.
struct SampleSet {
    int16_t Samples = 1;             // on-time markers the call takes: VEREVO_SAMPLES (SamplesLookup)
    SampleUse Use = SampleUse::kStep;
    std::vector<TakenSample> Taken;  // every sample of the call in the order taken, the dropped ones too
    size_t KeptFrom = 0;             // the first of Taken that the call keeps: those before it were dropped
                                     // when '#' markers came (DropSamples)
    std::vector<double> Offsets;     // seconds, of each kept sample (KeptSample): its offset as taken, moved
                                     // by any leap second that its chain passed since
    std::optional<Service> From;     // the service whose markers they are; nothing before the first
};

// The kept sample whose offset is Offsets[n].
const TakenSample& KeptSample(const SampleSet& samples, size_t n);

// Records the offset of news's sample, of its chain: seconds of the
// service's UTC at the marker's arrival, plus delay (VEREVO_DELAY, seconds),
// less the clock's UTC reading then (positive: the clock is behind); traced
// bridged when its line is the label its chain gave it. Nothing reaches a
// time daemon here: the call does not know its frames yet.
void TakeSample(SampleSet& samples, const ChainNews& news, double delay);

// Drops the samples kept so far, and traces how many: those of the '*'
// markers of a service whose loop-back has come to hold, which '#' markers
// now replace. Taken still holds them.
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

}  // namespace sequence

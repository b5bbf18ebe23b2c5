// What a call's samples are for, and the end of a call that has its
// markers: the estimate of the frame that most samples agree on, when it is a
// consensus; the clock stepped once by it (or, for a time daemon or --query,
// nothing set), and the report.
#pragma once

#include <optional>

#include "outcome.h"
#include "samples.h"
#include "zone.h"

namespace sequence {

// What a call's samples are for: only measured when query; else their estimate handed
// to a time daemon when keeper is one (its feed opened before, by
// platform::OpenClockKeeper); or else to step the clock, when a clock that
// this process may not set is a fault now.
void ClockPreparation(SampleSet& samples, platform::ClockKeeper keeper, bool query);

// The estimate of the largest frame of the call's samples, traced with the
// markers that it left out. When that frame holds no majority of the
// samples, or fewer than kLeastConsensus (consensus.h), nothing: the trace
// and standard error say why, and the call ends without a consensus
// (NoteOutcome on run_outcome).
std::optional<CallEstimate> CallConsensus(const SampleSet& samples, Outcome& run_outcome);

// Steps the clock by estimate (seconds, positive forwards), reading the old
// time and date into before just before; prints the new and old values and
// how many markers the estimate was taken of. A clock that feeds a time
// daemon is not stepped: the estimate is handed to the daemon as one sample,
// and the report says the clock was not touched, with one reading of it,
// then shows the estimate handed over. Samples only measured (--query) step
// nothing either: the report tells the service's time, the clock's offset
// from it with the estimate's spread and markers, and the service. The
// outcome goes to run_outcome (NoteOutcome) once it is done.
void ClockSettingAndReport(const SampleSet& samples, const CallEstimate& estimate, ClockBefore& before,
                           Outcome& run_outcome);

}  // namespace sequence

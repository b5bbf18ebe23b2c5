// The end of a call that has its markers: the clock stepped once by the
// estimate of the frame that most samples agree on (or, for a time daemon or
// --query, nothing set), and the report.
#pragma once

#include <optional>

#include "outcome.h"
#include "samples.h"
#include "zone.h"

namespace sequence {

// Steps the clock by the estimate of the largest frame of the call's samples,
// reading the old time and date into before just before; prints the new and old values
// and how many markers the estimate was taken of. A clock that feeds a time
// daemon is not stepped: the estimate is handed to the daemon as one sample,
// and the report says the clock was not touched, with one reading of it,
// then shows the estimate handed over. Samples only measured (--query)
// step nothing either: the report tells the service's time, the clock's
// offset from it with the estimate's spread and markers, and the service.
// When that frame holds no majority of the samples, or fewer than
// kLeastConsensus (samples.h), nothing is set or printed: the trace and
// standard error say why, and the call ends without a consensus. The outcome
// goes to run_outcome (NoteOutcome); the estimate is returned, nothing when
// there is none.
std::optional<CallEstimate> ClockSettingAndReport(const SampleSet& samples, ClockBefore& before,
                                                  Outcome& run_outcome);

}  // namespace sequence

// The samples of a call: one for each agreeing on-time marker, each the
// offset of the service's time from the clock, until the call has as many as
// it wants or as fit in the run.
#pragma once

#include <vector>

#include "time_code.h"

namespace sequence {

// The markers a call takes, VEREVO_SAMPLES (default 8), and a time daemon's
// socket or segment opened before the call.
void ClockPreparation();

// Records the marker's offset: seconds of the service's time at its arrival,
// plus VEREVO_DELAY, less the clock's reading then (positive: the clock is
// behind). A clock that feeds a time daemon hands it on as a sample.
void TakeSample(const OnTimeMarker& marker);

// True once the call has its markers: as many as it wants, or at least one
// when the run is so far on that the hang-up must begin.
bool CallHasItsMarkers();

// Monotonic seconds by which the call takes its last marker: from then on
// the call has its markers if it has any, so the call loop wakes then even
// when no byte comes.
double LastMarkerDeadline();

// The median of values (the mean of the middle two of an even count).
double Median(std::vector<double> values);

}  // namespace sequence

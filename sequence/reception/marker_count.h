// The on-time markers of the services that echo them (ACTS, the European
// code), as counted in a call: a service that hears the echoes measures the
// line and sends '#', and one that has not after ten '*' does not hear them.
#pragma once

#include "time_code.h"

namespace sequence {

// A service that has not sent '#' after this many '*' does not hear the
// echoes (a modem or line without loop-back): the clock then takes a '*'.
inline constexpr int kStarsWithoutLoopBack = 10;

// The markers of the echoing services in a call.
struct MarkerCount {
    int StarMarkers = 0;            // markers '*' received in the call; after ten the clock takes a '*'
    bool MeasuredMarkerSeen = false;  // a '#' of a valid line came: from then on only '#' counts
};

// Counts the marker character received, whether or not it is on time.
void CountMarker(MarkerCount& count, char received);

// Decides whether marker, read and checked, counts: a '#' of a whole line
// is noted first, as from then on only '#' counts; a '*' counts only after
// kStarsWithoutLoopBack of them without such a '#'.
void JudgeMarker(MarkerCount& count, OnTimeMarker& marker);

}  // namespace sequence

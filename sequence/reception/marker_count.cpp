// The count of the echoing services' markers, and which of them count.
#include "marker_count.h"

namespace sequence {

void CountMarker(MarkerCount& count, char received) {
    if (received == '*') ++count.StarMarkers;
}

void JudgeMarker(MarkerCount& count, OnTimeMarker& marker) {
    if (marker.line && marker.marker == '#') count.MeasuredMarkerSeen = true;
    marker.counts = marker.marker == '#' || (!count.MeasuredMarkerSeen && count.StarMarkers > kStarsWithoutLoopBack);
}

}  // namespace sequence

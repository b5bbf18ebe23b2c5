// The estimate of a frame of agreeing markers: from the least delayed of
// those that agree with the rest, and what the call came to.
#pragma once

#include <cstddef>
#include <vector>

namespace sequence {

// The estimate that a call came to.
struct CallEstimate {
    double offset = 0;   // seconds, the service's time less the clock's (positive: the clock was behind)
    double spread = 0;   // seconds, the largest less the smallest offset of the frame it was taken from
    size_t markers = 0;  // the markers of that frame
    int leap = 0;        // the leap announcement of that frame's latest line: 0 none, 1 insert, 2 delete
};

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

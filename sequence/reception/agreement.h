// The chains of agreeing markers: a marker counts only when its line and the
// lines before it, of the same service, tell seconds that follow one another
// and arrived as many seconds apart, three whole lines in all. One corrupted
// field passes every check of a single line, and two lines corrupted the same
// way pass the agreement of two; three do not come by chance. A line that
// fails its checks ends no chain, and once a chain holds three whole lines
// the timing of a marker names its second even when its line was damaged.
#pragma once

#include <vector>

#include "time_code.h"

namespace sequence {

// Two markers arriving k seconds apart may differ from k by this many
// seconds: a few character times, the unevenness of a real line, never the
// hundreds of milliseconds of a retrain or a stalled adapter.
inline constexpr double kArrivalAgreement = 0.025;

// A marker gives a sample only from a chain that holds this many agreeing
// whole lines, its own among them (or, bridged, before it).
inline constexpr int kLinesForASample = 3;

// A whole line agrees with the chain's last whole line up to this many
// seconds after it, the lines between lost or damaged.
inline constexpr int kLongestGap = 5;

// A marker without a whole line is bridged at most this many seconds after
// its chain's last whole line: never more than three in a row without one.
inline constexpr int kLongestBridge = 3;

// A chain of agreeing markers.
struct Chain {
    OnTimeMarker last_whole;  // the marker of its latest whole line
    int whole_lines = 1;      // the agreeing whole lines it holds
    int bridged = 0;          // seconds after last_whole of its latest bridged marker; 0: none since
    int id = 0;               // which of the call's chains, counted from 1 as they start
};

// The seconds from earlier's to later's on the line, when later may follow
// earlier as its kLongestGap seconds allow: 1 for the second right after
// (across the ends of days, months and years, an inserted 23:59:60 and a
// deleted 23:59:59), 2 to kLongestGap only where no leap second can fall
// between (no 23:59:60, and not into the first day of a month); 0 otherwise.
int SecondsBetween(const TimeCode& earlier, const TimeCode& later);

// Whether later announces the second right after earlier's.
bool Consecutive(const TimeCode& earlier, const TimeCode& later);

// Whether later, a marker of a whole line, agrees with earlier, the last
// whole line of a chain: the same service, SecondsBetween them k from 1 to
// kLongestGap, the same leap-second announcement (unless a month or the leap
// second itself ends it), and on-time moments k seconds apart within
// kArrivalAgreement.
bool Agree(const OnTimeMarker& earlier, const OnTimeMarker& later);

// The label a chain whose last whole line is line gives a marker seconds
// later (1 to kLongestBridge), or nothing when a leap second may fall in the
// way: line is a 23:59:60, or it or the label lies in the last minute of a
// month.
std::optional<TimeCode> BridgedLabel(const TimeCode& line, int seconds);

// What adding a marker to the chains learnt.
struct ChainNews {
    bool whole_line = false;  // the marker came with a whole valid line: the service's time has come
    int leap = 0;             // seconds the service's time jumped at a leap second the chain passed (either sign):
                              // the offsets that chain gave before it move by them, before any sample of this
                              // marker; no other chain's, which knows nothing of this one's leap second
    int chain = 0;            // the id of the chain the marker joined, started or was bridged into; 0: none
    std::optional<OnTimeMarker> sample;  // the marker, labelled, when it gives a sample
    bool bridged = false;     // the sample's line is the label its chain gave it
};

// Adds a fresh marker to chains. A whole line joins the chain it agrees
// with, the one with the most whole lines should it agree with several, or
// starts one of its own; it gives a sample when it counts by its service's
// rules, is no leap second and its chain then holds kLinesForASample whole
// lines. A marker without a whole line that stands in its place is bridged
// into the one chain of kLinesForASample whole lines whose timing names its
// second (BridgedLabel), and gives a sample when it counts; anything else
// without a whole line changes nothing. chains_started counts the chains of
// the call, and names a new one.
ChainNews ChainMarker(std::vector<Chain>& chains, int& chains_started, const OnTimeMarker& marker);

}  // namespace sequence

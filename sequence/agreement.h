// The chain of agreeing markers: a marker counts only when its line and the
// lines before it, of the same service, tell consecutive seconds and arrived
// one second apart, three whole lines in all. One corrupted field passes
// every check of a single line, and two lines corrupted the same way pass
// the agreement of two; three do not come by chance.
#pragma once

#include "time_code.h"

namespace sequence {

// Two markers arriving one second apart may differ by this many seconds: a
// few character times, the unevenness of a real line, never the hundreds of
// milliseconds of a retrain or a stalled adapter.
inline constexpr double kArrivalAgreement = 0.025;

// A marker gives a sample only from a chain that holds this many agreeing
// whole lines, its own among them.
inline constexpr int kLinesForASample = 3;

// Whether later announces the second right after earlier's: one second on,
// across the ends of days, months and years, an inserted 23:59:60 and a
// deleted 23:59:59.
bool Consecutive(const TimeCode& earlier, const TimeCode& later);

// Whether later agrees with the marker before it: the same service,
// consecutive seconds, the same leap-second announcement (unless a month or
// the leap second itself ends it), and on-time moments one second apart
// within kArrivalAgreement.
bool Agree(const OnTimeMarker& earlier, const OnTimeMarker& later);

// Adds a marker to the chain: one that agrees with the chain's end, counts
// by its service's rules, is no leap second and makes the chain hold
// kLinesForASample whole lines becomes a sample; one that does not agree
// starts a new chain, and one without a valid line ends it. When the chain
// passes a leap second, the offsets taken before it move by the second the
// service's time jumped.
void ChainMarker(const OnTimeMarker& marker);

}  // namespace sequence

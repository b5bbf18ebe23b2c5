// The chain of agreeing markers, and the agreement of two.
#include "agreement.h"

#include <cmath>

#include "run_state.h"
#include "samples.h"

namespace sequence {
namespace {

bool IsMidnight(const TimeCode& code) { return code.hour == 0 && code.minute == 0 && code.second == 0; }

bool BeginsAMonth(const TimeCode& code) { return IsMidnight(code) && DateOfMjd(code.mjd).day() == std::chrono::day{1}; }

// A leap second's announcement stands for a whole month: it ends with the leap second or with the month, and
// a new one begins with a month. Any other change is a corrupted digit.
bool LeapAnnouncementsAgree(const TimeCode& earlier, const TimeCode& later) {
    return earlier.leap == later.leap || earlier.second == 60 || later.second == 60 || BeginsAMonth(later);
}

// Seconds that the service's UTC jumped against a clock that runs on between two agreeing markers: -1 after
// an inserted second (two real seconds for one count), +1 after a deleted one.
int LeapBetween(const TimeCode& earlier, const TimeCode& later) {
    if (earlier.second == 60) return -1;
    return UtcSeconds(later) - UtcSeconds(earlier) == 2 ? 1 : 0;
}

}  // namespace

bool Consecutive(const TimeCode& earlier, const TimeCode& later) {
    // The line validation lets 60 stand only as 23:59:60 on a month's last day.
    if (later.second == 60) return earlier.mjd == later.mjd && UtcSeconds(later) - UtcSeconds(earlier) == 1;
    if (earlier.second == 60) return later.mjd == earlier.mjd + 1 && IsMidnight(later);
    const int64_t step = UtcSeconds(later) - UtcSeconds(earlier);
    if (step == 1) return true;
    // A deleted second: 23:59:58 of a month's last day is followed by midnight.
    return step == 2 && BeginsAMonth(later);
}

bool Agree(const OnTimeMarker& earlier, const OnTimeMarker& later) {
    if (!earlier.line || !later.line || earlier.line->service != later.line->service) return false;
    if (!Consecutive(*earlier.line, *later.line) || !LeapAnnouncementsAgree(*earlier.line, *later.line)) return false;
    // Whatever the labels, consecutive seconds of the service begin one real second apart.
    const double apart = (later.arrival - later.lateness) - (earlier.arrival - earlier.lateness);
    return std::fabs(apart - 1.0) <= kArrivalAgreement;
}

void ChainMarker(const OnTimeMarker& marker) {
    if (!marker.line) {
        ThisRun.ChainEnd.reset();
        ThisRun.ChainWholeLines = 0;
        return;
    }
    ThisRun.Answered = true;
    const bool agrees = ThisRun.ChainEnd && Agree(*ThisRun.ChainEnd, marker);
    // The offsets taken before a leap second are of the service's time before it: they move with it.
    if (agrees) {
        const int leap = LeapBetween(*ThisRun.ChainEnd->line, *marker.line);
        for (double& offset : ThisRun.Offsets) offset += leap;
    }
    ThisRun.ChainEnd = marker;
    ThisRun.ChainWholeLines = agrees ? ThisRun.ChainWholeLines + 1 : 1;
    // A leap second's 60 may link a chain, but the clock cannot show it.
    if (ThisRun.ChainWholeLines >= kLinesForASample && marker.counts && marker.line->second != 60) TakeSample(marker);
}

}  // namespace sequence

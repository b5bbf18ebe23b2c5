// The chain of agreeing markers, and the agreement of two.
#include "agreement.h"

#include <cmath>

#include "run_state.h"
#include "samples.h"

namespace sequence {
namespace {

constexpr int64_t kSecondsPerDay = 86'400;

// Seconds since the MJD epoch, leap seconds not counted: 23:59:60 gives the count of the next midnight.
int64_t Count(const TimeCode& code) {
    return code.mjd * kSecondsPerDay + code.hour * 3600LL + code.minute * 60LL + code.second;
}

bool IsMidnight(const TimeCode& code) { return code.hour == 0 && code.minute == 0 && code.second == 0; }

}  // namespace

bool Consecutive(const TimeCode& earlier, const TimeCode& later) {
    // The line validation lets 60 stand only as 23:59:60 on a month's last day.
    if (later.second == 60) return earlier.mjd == later.mjd && Count(later) - Count(earlier) == 1;
    if (earlier.second == 60) return later.mjd == earlier.mjd + 1 && IsMidnight(later);
    const int64_t step = Count(later) - Count(earlier);
    if (step == 1) return true;
    // A deleted second: 23:59:58 of a month's last day is followed by midnight.
    const bool month_ends = DateOfMjd(later.mjd).day() == std::chrono::day{1};
    return step == 2 && IsMidnight(later) && month_ends;
}

bool Agree(const OnTimeMarker& earlier, const OnTimeMarker& later) {
    if (!earlier.line || !later.line || earlier.line->service != later.line->service) return false;
    if (!Consecutive(*earlier.line, *later.line)) return false;
    // Whatever the labels, consecutive seconds of the service begin one real second apart.
    const double apart = (later.arrival - later.lateness) - (earlier.arrival - earlier.lateness);
    return std::fabs(apart - 1.0) <= kArrivalAgreement;
}

void ChainMarker(const OnTimeMarker& marker) {
    if (!marker.line) {
        State.ChainEnd.reset();
        return;
    }
    State.Answered = true;
    const bool agrees = State.ChainEnd && Agree(*State.ChainEnd, marker);
    State.ChainEnd = marker;
    // A leap second's 60 may link a chain, but the clock cannot show it.
    if (agrees && marker.counts && marker.line->second != 60) TakeSample(marker);
}

}  // namespace sequence

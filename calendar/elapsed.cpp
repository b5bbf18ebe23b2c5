// Elapsed time and pauses, measured on the monotonic clock.
#include "calendar.h"
#include "platform.h"

namespace calendar {

Stamp TakeStamp() { return platform::MonotonicSeconds(); }

float ElapsedSince(const Stamp& stamp) { return static_cast<float>(platform::MonotonicSeconds() - stamp); }

void Delay(const float& seconds) {
    const Stamp stamp = TakeStamp();
    for (;;) {
        platform::Step();
        if (ElapsedSince(stamp) > seconds) return;
        platform::SleepUntil(stamp + static_cast<double>(seconds));
    }
}

}  // namespace calendar

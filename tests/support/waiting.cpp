// Waiting with a time bound that a slow build stretches.
#include "waiting.h"

#include <unistd.h>

#include <cstdlib>

#include "monotonic.h"

namespace testing_support {

double Scaled(double seconds) {
    static const double factor = [] {
        const char* text = std::getenv("VEREVO_TEST_TIME_SCALE");
        const double value = text == nullptr ? 1.0 : std::atof(text);
        return value >= 1.0 ? value : 1.0;
    }();
    return seconds * factor;
}

bool WaitUntil(const std::function<bool()>& condition, double seconds, double interval) {
    const double end = logs::MonotonicSeconds() + Scaled(seconds);
    while (!condition()) {
        if (logs::MonotonicSeconds() > end) return false;
        usleep(static_cast<useconds_t>(interval * 1e6));
    }
    return true;
}

}  // namespace testing_support

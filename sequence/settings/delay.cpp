// The fixed delay correction of VEREVO_DELAY: the seconds that the user's
// modem and line hold a marker back, added to each marker's offset.
#include "delay.h"

#include <cmath>
#include <cstdio>

#include "platform.h"

namespace sequence {
namespace {

// More than this either way is no delay of a modem and line, but a value
// given in the wrong unit (milliseconds for seconds).
constexpr double kLargestDelay = 10.0;

// An optional sign, then digits with at most one decimal point among or
// before them: "0.045", "-.01", "+1". No blanks, no exponent.
bool IsDecimal(const std::string& text) {
    size_t digits = 0, points = 0;
    for (size_t i = 0; i < text.size(); ++i) {
        const char c = text[i];
        if (c >= '0' && c <= '9') {
            ++digits;
        } else if (c == '.') {
            ++points;
        } else if (!(i == 0 && (c == '+' || c == '-'))) {
            return false;
        }
    }
    return digits > 0 && points <= 1;
}

}  // namespace

double DelayLookup() {
    const std::string text = platform::Environment("VEREVO_DELAY");
    if (text.empty()) return 0;
    const double delay = IsDecimal(text) ? platform::NumberValue(text) : std::nan("");
    if (!(std::fabs(delay) <= kLargestDelay)) {
        throw platform::Fault(platform::FaultKind::kBadSetting, "Illegal function call", "VEREVO_DELAY=\"" + text +
                                                           "\": give seconds such as 0.045 or -0.010, at most 10 "
                                                           "either way");
    }
    return delay;
}

}  // namespace sequence

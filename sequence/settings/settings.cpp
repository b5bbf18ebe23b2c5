// The settings that the environment gives a run, each read once and checked
// as it is read, so that a wrong value is a fault where the run first needs
// it; the stages are then given the values.
#include "settings.h"

#include <cmath>
#include <string>

#include "platform.h"

namespace sequence {
namespace {

constexpr double kDefaultMaximumError = 5.0;
// The kernel lets the maximum error grow to 16 seconds and then counts the clock unsynchronised: a larger
// bound would say nothing more, and is rather a value in the wrong unit.
constexpr double kLargestMaximumError = 16.0;

constexpr int16_t kDefaultSamples = 8;
constexpr int kMostSamples = 99;

// VEREVO_WHEN=unsynchronised.
bool CallOnlyUnsynchronised() {
    const std::string text = platform::Environment("VEREVO_WHEN");
    if (text.empty() || text == "always") return false;
    if (text == "unsynchronised") return true;
    throw platform::Fault(platform::FaultKind::kBadSetting, "Illegal function call",
                          "VEREVO_WHEN=\"" + text + "\": always (the default) or unsynchronised");
}

// Digits with at most one decimal point among or before them, and nothing else: "5", "0.5", ".25".
bool IsPlainDecimal(const std::string& text) {
    size_t digits = 0, points = 0;
    for (char c : text) {
        if (c >= '0' && c <= '9') {
            ++digits;
        } else if (c == '.') {
            ++points;
        } else {
            return false;
        }
    }
    return digits > 0 && points <= 1;
}

// Seconds.
double MaximumErrorBound() {
    const std::string text = platform::Environment("VEREVO_MAXERROR");
    if (text.empty()) return kDefaultMaximumError;
    const double bound = IsPlainDecimal(text) ? platform::NumberValue(text) : std::nan("");
    if (!(bound > 0 && bound <= kLargestMaximumError)) {
        throw platform::Fault(platform::FaultKind::kBadSetting, "Illegal function call", "VEREVO_MAXERROR=\"" + text +
                                                           "\": give seconds above 0 and at most 16, such as 5 or "
                                                           "0.5");
    }
    return bound;
}

}  // namespace

void CallNeedLookup(Settings& settings) {
    // Both are checked whenever the program runs, so that a wrong value shows on the first run, not on the
    // first that would use it.
    settings.CallOnlyUnsynchronised = CallOnlyUnsynchronised();
    settings.MaximumError = MaximumErrorBound();
}

int16_t SamplesLookup() {
    const std::string text = platform::Environment("VEREVO_SAMPLES");
    if (text.empty()) return kDefaultSamples;
    const int32_t samples = platform::DigitsValue(text, 2);
    if (samples < 1) {
        throw platform::Fault(platform::FaultKind::kBadSetting, "Illegal function call", "VEREVO_SAMPLES=\"" + text + "\": a whole number from 1 to " +
                                                           std::to_string(kMostSamples));
    }
    return static_cast<int16_t>(samples);
}

}  // namespace sequence

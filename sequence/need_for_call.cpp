// Whether the run needs a call: VEREVO_WHEN and VEREVO_MAXERROR against the
// kernel's status of the clock.
#include "need_for_call.h"

#include <cmath>
#include <cstdio>
#include <optional>
#include <string>

#include "outcome.h"
#include "platform.h"

namespace sequence {
namespace {

constexpr double kDefaultMaximumError = 5.0;
// The kernel lets the maximum error grow to 16 seconds and then counts the clock unsynchronised: a larger
// bound would say nothing more, and is rather a value in the wrong unit.
constexpr double kLargestMaximumError = 16.0;

enum class When { kAlways, kUnsynchronised };

When WhenToCall() {
    const std::string text = platform::Environment("VEREVO_WHEN");
    if (text.empty() || text == "always") return When::kAlways;
    if (text == "unsynchronised") return When::kUnsynchronised;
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

void NeedForCall(Outcome& run_outcome) {
    // Both are checked whenever the program runs, so that a wrong value shows on the first run, not on the
    // first that would use it.
    const When when = WhenToCall();
    const double bound = MaximumErrorBound();
    if (when == When::kAlways) return;
    const std::optional<double> error = platform::ClockMaximumError();
    char line[112];
    if (!error) {
        platform::Trace("the kernel counts the clock unsynchronised: a call is needed");
        return;
    }
    // The kernel keeps a synchronised clock's maximum error from 0 to 16 s: one below says nothing of the clock,
    // which is then taken for unsynchronised (one above is past every bound).
    if (*error < 0) {
        std::snprintf(line, sizeof line,
                      "the clock's maximum error %.6f s is impossible: taken as unsynchronised, a call is needed",
                      *error);
        platform::Trace(line);
        return;
    }
    if (*error >= bound) {
        std::snprintf(line, sizeof line, "the clock's maximum error %.6f s is not under %g s: a call is needed",
                      *error, bound);
        platform::Trace(line);
        return;
    }
    // As the kernel measures it, in whole microseconds: fewer digits could round a value under the bound up to it.
    std::snprintf(line, sizeof line, "The clock is synchronised (maximum error %.6f seconds): no call.", *error);
    platform::PrintLine(line);
    NoteOutcome(run_outcome, Outcome::kNoCallNeeded);
    platform::End(0);
}

}  // namespace sequence

// Whether the run needs a call: VEREVO_WHEN and VEREVO_MAXERROR against the
// kernel's status of the clock.
#include "need_for_call.h"

#include <cstdio>
#include <optional>
#include <string>

#include "outcome.h"
#include "platform.h"
#include "settings.h"

namespace sequence {

void NeedForCall(const Settings& settings, Outcome& run_outcome) {
    if (!settings.CallOnlyUnsynchronised) return;
    const double bound = settings.MaximumError;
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

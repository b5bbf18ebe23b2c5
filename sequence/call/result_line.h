// The one line that ends each call on standard error, key=value fields that a
// monitor reads, and the same fields kept in the state directory.
#pragma once

#include <string>

#include "run.h"

namespace sequence {

// The result's word for how a run or a call ended: "set", "handed" (to a time
// daemon), "queried" (--query), "synchronised" (no call needed), "busy",
// "no-carrier", "no-dial-tone", "no-answer", "no-time-code", "no-consensus",
// "fault" or "cancelled".
std::string ResultWord(Outcome outcome, SampleUse use);

// The fields of run's call, in this order, each only where it has a value:
// result (ResultWord); service (time_code.h's ServiceName) once its markers
// came; number, the number dialled without its blanks; offset (the service's
// time less the clock's, seconds: positive, the clock was behind), spread
// (seconds) and markers of the estimate (estimate.h's CallEstimate); duration,
// seconds since the number was dialled. Values hold no blank.
std::string ResultFields(const Run& run);

// Unless it is told already: run's result line on standard error,
// "verevo: " and ResultFields, and the same kept in the state directory
// (last_call.h): as the last call when a number was dialled, as the last
// check when none needed to be.
void TellResult(Run& run);

}  // namespace sequence

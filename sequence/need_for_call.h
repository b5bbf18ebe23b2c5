// Whether the run needs a call at all: with VEREVO_WHEN=unsynchronised, none
// while the kernel counts the clock synchronised within VEREVO_MAXERROR
// seconds, that is while a time daemon keeps it, so that a modem kept for the
// days when the network is gone is used only then.
#pragma once

#include "outcome.h"

namespace sequence {

// Reads VEREVO_WHEN ("always", the default, or "unsynchronised") and
// VEREVO_MAXERROR (seconds above 0 and at most 16, by default 5); any other
// value of either is a fault. With "unsynchronised" and the kernel's maximum
// error under the bound, says so in one line and ends the run with status 0,
// before anything is opened, its outcome noted in run_outcome.
void NeedForCall(Outcome& run_outcome);

}  // namespace sequence

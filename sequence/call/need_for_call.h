// Whether the run needs a call at all: with VEREVO_WHEN=unsynchronised, none
// while the kernel counts the clock synchronised within VEREVO_MAXERROR
// seconds, that is while a time daemon keeps it, so that a modem kept for the
// days when the network is gone is used only then.
#pragma once

#include "outcome.h"
#include "settings.h"

namespace sequence {

// With settings' CallOnlyUnsynchronised and the kernel's maximum error under
// its MaximumError, says so in one line and ends the run with status 0,
// before anything is opened, its outcome noted in run_outcome.
void NeedForCall(const Settings& settings, Outcome& run_outcome);

}  // namespace sequence

// How a run ended, and the exit status of its own that --fail-exit gives a
// run that did not set the clock.
#pragma once

#include "platform.h"

namespace sequence {

// How a run ended, as --fail-exit tells it by the exit status. With several numbers, how its last call ended.
enum class Outcome {
    kUnfinished,
    kClockSet,      // the clock set, its samples handed over, or for --query its offset measured
    kNoCallNeeded,  // the kernel counts the clock synchronised: no call was made
    kBusy,
    kNoCarrier,
    kNoDialTone,
    kNoAnswer,
    kTimeout,       // no usable time code in time
    kNoConsensus,   // markers came, but no frame of them holds a majority
    kFault,
    kCancelled,
    // Faults an operator can act on, each told apart.
    kBadSetting,
    kDeviceMissing,
    kDeviceBusy,
    kNoCapability,
    kClockRefused,
};

// The run's outcome, unless the clock was set already: what happens after that
// (a fault or a key during the hang-up) does not undo it.
void NoteOutcome(Outcome& run_outcome, Outcome outcome);
// The watchdog's outcome: no answer when the call was dialled and nothing answered (neither the modem nor
// the service, and no USNO line captured), a timeout otherwise.
Outcome TimeoutOutcome(bool dialled, bool answered, bool line_captured);
// The outcome of a run that a fault of kind ended.
Outcome FaultOutcome(platform::FaultKind kind);
// The exit status of a run that ended with status 0, under --fail-exit.
int FailExitStatus(Outcome outcome);
// The outcome in words, for the trace: "busy", "no answer".
const char* OutcomeText(Outcome outcome);

}  // namespace sequence

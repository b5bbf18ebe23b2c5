// How a run ended, and the exit status of its own that --fail-exit gives a
// run that did not set the clock.
#include "outcome.h"

namespace sequence {

// Only kClockSet sticks; any other value gives way to the next one noted. kBusy followed by
// kNoAnswer leaves kNoAnswer, while kClockSet followed by kFault stays kClockSet.
void NoteOutcome(Outcome& run_outcome, Outcome outcome) {
    if (run_outcome != Outcome::kClockSet) run_outcome = outcome;
}

Outcome TimeoutOutcome(bool dialled, bool answered, bool line_captured) {
    // All three conditions must hold for kNoAnswer. A run that never dialled gets kTimeout
    // whatever the other two flags say, and so does a dialled call with a captured line but no
    // answer noted.
    return dialled && !answered && !line_captured ? Outcome::kNoAnswer : Outcome::kTimeout;
}

Outcome FaultOutcome(platform::FaultKind kind) {
    switch (kind) {
        case platform::FaultKind::kBadSetting: return Outcome::kBadSetting;
        case platform::FaultKind::kDeviceMissing: return Outcome::kDeviceMissing;
        case platform::FaultKind::kDeviceBusy: return Outcome::kDeviceBusy;
        case platform::FaultKind::kNoCapability: return Outcome::kNoCapability;
        case platform::FaultKind::kClockRefused: return Outcome::kClockRefused;
        // Listed by name instead of under a default, so that a compiler that checks switches over
        // enumerations can point out a kind added later but not mapped here.
        case platform::FaultKind::kOther: break;
    }
    return Outcome::kFault;
}

int FailExitStatus(Outcome outcome) {
    switch (outcome) {
        case Outcome::kClockSet:
        case Outcome::kNoCallNeeded: return 0;
        case Outcome::kBusy: return 10;
        case Outcome::kNoCarrier: return 11;
        case Outcome::kNoDialTone: return 12;
        case Outcome::kNoAnswer: return 13;
        case Outcome::kTimeout:
        // Shares 14 with kTimeout, so the exit status alone does not tell the two apart;
        // ResultWord and OutcomeText do.
        case Outcome::kNoConsensus: return 14;
        // A run that ended early without an outcome of its own: the clock's year out of the calendar's range.
        case Outcome::kUnfinished:
        case Outcome::kFault: return 15;
        case Outcome::kCancelled: return 16;
        case Outcome::kBadSetting: return 17;
        case Outcome::kDeviceMissing: return 18;
        case Outcome::kDeviceBusy: return 19;
        case Outcome::kNoCapability: return 20;
        case Outcome::kClockRefused: return 21;
    }
    // Reached only by a value outside the enumerators. It counts as a fault, so that an outcome
    // without a case cannot pass for success with 0.
    return 15;
}

// The texts are string literals, valid for the whole run, and the caller frees nothing.
// kUnfinished has words of its own here, although FailExitStatus gives it the status of a fault.
const char* OutcomeText(Outcome outcome) {
    switch (outcome) {
        case Outcome::kClockSet: return "the clock set (or its estimate handed over)";
        case Outcome::kNoCallNeeded: return "no call needed";
        case Outcome::kBusy: return "busy";
        case Outcome::kNoCarrier: return "no carrier";
        case Outcome::kNoDialTone: return "no dial tone";
        case Outcome::kNoAnswer: return "no answer";
        case Outcome::kTimeout: return "no usable time code in time";
        case Outcome::kNoConsensus: return "no consensus of the markers";
        case Outcome::kFault: return "a fault";
        case Outcome::kCancelled: return "cancelled";
        case Outcome::kBadSetting: return "a bad setting";
        case Outcome::kDeviceMissing: return "no serial device";
        case Outcome::kDeviceBusy: return "the device busy";
        case Outcome::kNoCapability: return "no capability to set the clock";
        case Outcome::kClockRefused: return "the clock refused the new time";
        case Outcome::kUnfinished: break;
    }
    return "nothing set";
}

}  // namespace sequence

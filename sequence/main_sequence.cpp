// The program's one linear main sequence, its watchdog and its error trap.
#include "main_sequence.h"

#include "banner.h"
#include "configuration.h"
#include "delay.h"
#include "dial.h"
#include "modem_dialogue.h"
#include "need_for_call.h"
#include "outcome.h"
#include "platform.h"
#include "run_state.h"
#include "samples.h"
#include "zone.h"

namespace sequence {

RunState ThisRun;

namespace {

void MainSequence() {
    ThisRun = RunState{};
    ThisRun.StartTime = calendar::TakeStamp();
    platform::ArmTick(kWatchdogPeriod, Watchdog);
    platform::Step();
    platform::ClearScreen();
    platform::PrintLine(BannerText());
    platform::PrintLine();
    platform::Step();
    DaylightSavingReport();
    platform::Step();
    platform::ArmErrorTrap(ErrorTrap);
    platform::ArmBreak(Break);
    platform::Step();
    NeedForCall();
    platform::Step();
    CaptureOldValuesAndZone();
    platform::Step();
    ConfigurationLookup();
    platform::Step();
    DialStringLookup();
    DelayLookup();
    platform::Step();
    ClockPreparation();
    platform::Step();
    ModemDialogue();
    platform::End(0);
}

}  // namespace

void Watchdog() {
    // The hang-up on a way out has a bound of its own.
    if (ThisRun.LeavingCall) return;
    if (calendar::ElapsedSince(ThisRun.StartTime) > kRunLimit) {
        platform::PrintLine("ERROR: TIMEOUT!");
        NoteOutcome(TimeoutOutcome());
        EndOnTimeout();
    }
}

void Break() { NoteOutcome(Outcome::kCancelled); }

void ErrorTrap() {
    platform::PrintLine("Something went wrong!");
    NoteOutcome(Outcome::kFault);
    HangUpOnTheWayOut();
    platform::End(0);
}

int Main(bool fail_exit) {
    const int status = platform::RunProgram(MainSequence);
    return fail_exit && status == 0 ? FailExitStatus(ThisRun.RunOutcome) : status;
}

}  // namespace sequence

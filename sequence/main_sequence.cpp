// The program's one linear main sequence, its watchdog and its error trap.
#include "platform.h"
#include "run_state.h"
#include "samples.h"

namespace sequence {

RunState State;

namespace {

void MainSequence() {
    State = RunState{};
    State.StartTime = calendar::TakeStamp();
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
    if (calendar::ElapsedSince(State.StartTime) > kRunLimit) {
        platform::PrintLine("ERROR: TIMEOUT!");
        NoteOutcome(TimeoutOutcome());
        platform::End(0);
    }
}

void ErrorTrap() {
    platform::PrintLine("Something went wrong!");
    NoteOutcome(Outcome::kFault);
    platform::End(0);
}

int Main(bool fail_exit) {
    const int status = platform::RunProgram(MainSequence);
    return fail_exit && status == 0 ? FailExitStatus(State.RunOutcome) : status;
}

}  // namespace sequence

// The program's one linear main sequence, its watchdog and its error trap.
#include "platform.h"
#include "run_state.h"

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
    platform::Step();
    CaptureOldValuesAndZone();
    platform::Step();
    ConfigurationLookup();
    platform::Step();
    DialStringLookup();
    DelayLookup();
    platform::Step();
    ModemDialogue();
    platform::End(0);
}

}  // namespace

void Watchdog() {
    if (calendar::ElapsedSince(State.StartTime) > kRunLimit) {
        platform::PrintLine("ERROR: TIMEOUT!");
        platform::End(0);
    }
}

void ErrorTrap() {
    platform::PrintLine("Something went wrong!");
    platform::End(0);
}

int Main() { return platform::RunProgram(MainSequence); }

}  // namespace sequence

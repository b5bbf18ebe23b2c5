// The program's one linear main sequence, its watchdog and its error trap.
#include "main_sequence.h"

#include <utility>

#include "banner.h"
#include "configuration.h"
#include "delay.h"
#include "dial.h"
#include "modem_dialogue.h"
#include "need_for_call.h"
#include "outcome.h"
#include "platform.h"
#include "result_line.h"
#include "samples.h"
#include "unknown_settings.h"
#include "zone.h"

namespace sequence {

namespace {

// The run that the watchdog's tick, the error trap and Ctrl+Break reach, plain functions as the platform
// arms them: set for the run's lifetime.
Run* run_in_reach = nullptr;
// What RunSequence runs on it.
void (*run_body)(Run&) = nullptr;

// The run's calls, their samples only measured when query.
void CallSequence(Run& run, bool query) {
    // The services are the ones the run was handed; everything else starts afresh.
    ServiceTable services = std::move(run.reception.services);
    run = Run{};
    run.reception.services = std::move(services);
    run.dialogue.StartTime = calendar::TakeStamp();
    platform::ArmTick(kWatchdogPeriod, Watchdog);
    platform::Step();
    platform::ClearScreen();
    platform::PrintLine(BannerText());
    platform::PrintLine();
    WarnOfUnknownSettings();
    platform::Step();
    DaylightSavingReport();
    platform::Step();
    platform::ArmErrorTrap(ErrorTrap);
    platform::ArmBreak(Break);
    platform::Step();
    // A query is the operator's own question, asked whether or not a daemon keeps the clock.
    if (!query) NeedForCall(run.RunOutcome);
    platform::Step();
    CaptureOldValuesAndZone(run.before);
    platform::Step();
    ConfigurationLookup(run.settings);
    platform::Step();
    run.settings.DialStrings = DialStringLookup();
    run.settings.Delay = DelayLookup();
    platform::Step();
    ClockPreparation(run.samples, query);
    platform::Step();
    ModemDialogue(run);
    platform::End(0);
}

void MainSequence(Run& run) { CallSequence(run, false); }
void QuerySequence(Run& run) { CallSequence(run, true); }

}  // namespace

RunInReach::RunInReach(Run& run) { run_in_reach = &run; }

RunInReach::~RunInReach() { run_in_reach = nullptr; }

int RunSequence(Run& run, void (*body)(Run& run)) {
    const RunInReach reach(run);
    run_body = body;
    return platform::RunProgram([] { run_body(*run_in_reach); });
}

void Watchdog() {
    Run& run = *run_in_reach;
    // The hang-up on a way out has a bound of its own.
    if (run.dialogue.LeavingCall) return;
    if (calendar::ElapsedSince(run.dialogue.StartTime) > kRunLimit) {
        platform::PrintLine("ERROR: TIMEOUT!");
        NoteOutcome(run.RunOutcome, TimeoutOutcome(run.dialogue.DialTime != 0, run.dialogue.Answered,
                                                   run.reception.services.AnyLineCaptured()));
        EndOnTimeout(run.dialogue);
    }
}

void NoteOutcomeInReach(Outcome outcome) { NoteOutcome(run_in_reach->RunOutcome, outcome); }

void Break() { NoteOutcome(run_in_reach->RunOutcome, Outcome::kCancelled); }

void ErrorTrap(const platform::Fault& fault) {
    platform::PrintLine("Something went wrong!");
    NoteOutcome(run_in_reach->RunOutcome, FaultOutcome(fault.Kind()));
    HangUpOnTheWayOut(*run_in_reach);
    platform::End(0);
}

int Main(Run& run, bool fail_exit) {
    const int status = RunSequence(run, MainSequence);
    // A call that a fault, a key or a signal ended, or a run that made none: after all it wrote.
    TellResult(run);
    return fail_exit && status == 0 ? FailExitStatus(run.RunOutcome) : status;
}

int Query(Run& run) {
    const int status = RunSequence(run, QuerySequence);
    TellResult(run);
    return status == 0 ? FailExitStatus(run.RunOutcome) : status;
}

int Query() {
    Run run;
    return Query(run);
}

int Main(bool fail_exit) {
    Run run;
    return Main(run, fail_exit);
}

}  // namespace sequence

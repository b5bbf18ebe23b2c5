// The program's one linear main sequence, its watchdog and its error trap.
#include "main_sequence.h"

#include <utility>

#include "banner.h"
#include "clock_setting.h"
#include "configuration.h"
#include "delay.h"
#include "dial.h"
#include "last_call.h"
#include "modem_dialogue.h"
#include "need_for_call.h"
#include "outcome.h"
#include "platform.h"
#include "result_line.h"
#include "unknown_settings.h"
#include "zone.h"

namespace sequence {

namespace {

// The run's calls on port, their samples only measured when query.
void CallSequence(Run& run, platform::SerialPort& port, bool query) {
    // The services are the ones the run was handed; everything else starts afresh.
    ServiceTable services = std::move(run.reception.services);
    // Value-initialised rather than braced: g++ 12 at -O3 warns, wrongly, of an uninitialised string in
    // the braced temporary.
    run = Run();
    run.reception.services = std::move(services);
    run.settings.StateDirectory = StateDirectoryLookup();
    run.dialogue.StartTime = calendar::TakeStamp();
    platform::ArmTick(kWatchdogPeriod, [&run] { Watchdog(run); });
    platform::Step();
    platform::ClearScreen();
    platform::PrintLine(BannerText());
    platform::PrintLine();
    WarnOfUnknownSettings();
    platform::Step();
    DaylightSavingReport();
    platform::Step();
    platform::ArmErrorTrap([&run, &port](const platform::Fault& fault) { ErrorTrap(run, port, fault); });
    platform::ArmBreak([&run] { Break(run); });
    platform::Step();
    // A query is the operator's own question, asked whether or not a daemon keeps the clock.
    if (!query) {
        CallNeedLookup(run.settings);
        NeedForCall(run.settings, run.RunOutcome);
    }
    platform::Step();
    CaptureOldValuesAndZone(run.before);
    platform::Step();
    ConfigurationLookup(run.settings);
    platform::Step();
    run.settings.DialStrings = DialStringLookup();
    run.settings.Delay = DelayLookup();
    platform::Step();
    // A daemon's socket or segment opened now, before the call: a daemon that is not there is a fault here.
    if (!query) run.settings.Keeper = platform::OpenClockKeeper();
    ClockPreparation(run.samples, run.settings.Keeper, query);
    run.samples.Samples = SamplesLookup();
    platform::Step();
    ModemDialogue(run, port);
    platform::End(0);
}

}  // namespace

int RunSequence(Run& run, const std::function<void(Run& run)>& body) {
    return platform::RunProgram([&run, &body] { body(run); });
}

void Watchdog(Run& run) {
    // The hang-up on a way out has a bound of its own.
    if (run.dialogue.LeavingCall) return;
    if (calendar::ElapsedSince(run.dialogue.StartTime) > kRunLimit) {
        platform::PrintLine("ERROR: TIMEOUT!");
        NoteOutcome(run.RunOutcome, TimeoutOutcome(run.dialogue.DialTime != 0, run.dialogue.Answered,
                                                   run.reception.services.AnyLineCaptured()));
        EndOnTimeout(run.dialogue);
    }
}

void Break(Run& run) { NoteOutcome(run.RunOutcome, Outcome::kCancelled); }

void ErrorTrap(Run& run, platform::SerialPort& port, const platform::Fault& fault) {
    platform::PrintLine("Something went wrong!");
    NoteOutcome(run.RunOutcome, FaultOutcome(fault.Kind()));
    HangUpOnTheWayOut(run, port);
    platform::End(0);
}

namespace {

// The run's calls on a port of its own, then its result line; the exit status. The port lives outside the
// body, so that the error trap still has it once the body has unwound.
int CallsAndResult(Run& run, bool query) {
    platform::SerialPort port;
    const int status = RunSequence(run, [&port, query](Run& called) { CallSequence(called, port, query); });
    // A call that a fault, a key or a signal ended, or a run that made none: after all it wrote.
    TellResult(run);
    return status;
}

}  // namespace

int Main(Run& run, bool fail_exit) {
    const int status = CallsAndResult(run, false);
    return fail_exit && status == 0 ? FailExitStatus(run.RunOutcome) : status;
}

int Query(Run& run) {
    const int status = CallsAndResult(run, true);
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

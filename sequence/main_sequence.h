// The program's one linear main sequence, its watchdog, its error trap and
// its Ctrl+Break handler.
#pragma once

#include "run.h"
#include "run_limit.h"

namespace sequence {

// The watchdog's tick: 182 ticks of the PC timer (65536 / 1193182 s each),
// just under 10 seconds; the run's limit is kRunLimit (run_limit.h).
inline constexpr double kWatchdogPeriod = 182 * 65536.0 / 1193182.0;

// Handlers of the periodic tick, of the error trap and of Ctrl+Break: plain
// functions, which reach the run that a RunInReach has put in their reach.
void Watchdog();
void ErrorTrap(const platform::Fault& fault);
void Break();

// Notes outcome (NoteOutcome) on the run in the handlers' reach: for a
// handler of a sequence of its own, such as the check's watchdog.
void NoteOutcomeInReach(Outcome outcome);

// Puts run within the reach of the handlers for its lifetime.
class RunInReach {
public:
    explicit RunInReach(Run& run);
    ~RunInReach();
    RunInReach(const RunInReach&) = delete;
    RunInReach& operator=(const RunInReach&) = delete;
};

// Runs body on run (platform::RunProgram), run within the handlers' reach
// meanwhile; returns the exit status.
int RunSequence(Run& run, void (*body)(Run& run));

// The whole program, on run: returns its exit status. With fail_exit, a run
// that would end with 0 without having set the clock ends with
// FailExitStatus. Each call, and a run that made none, ends with its result
// line (result_line.h). Without run, on a run of its own.
int Main(Run& run, bool fail_exit = false);
int Main(bool fail_exit = false);

// verevo --query: the calls made as Main makes them, whatever VEREVO_WHEN
// says, their samples only measured (SampleUse::kMeasure): no step, no time
// daemon's feed. Returns 0 when the service's time came, else the status
// that --fail-exit gives the run (outcome.h's FailExitStatus).
int Query(Run& run);
int Query();

}  // namespace sequence

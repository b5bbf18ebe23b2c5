// The program's one linear main sequence, its watchdog, its error trap and
// its Ctrl+Break handler.
#pragma once

#include <functional>

#include "run.h"
#include "run_limit.h"

namespace sequence {

// The watchdog's tick: 182 ticks of the PC timer (65536 / 1193182 s each),
// just under 10 seconds; the run's limit is kRunLimit (run_limit.h).
inline constexpr double kWatchdogPeriod = 182 * 65536.0 / 1193182.0;

// Handlers of the periodic tick, of the error trap and of Ctrl+Break, on the
// run that they are armed for; the error trap hangs up on the run's port.
void Watchdog(Run& run);
void ErrorTrap(Run& run, platform::SerialPort& port, const platform::Fault& fault);
void Break(Run& run);

// Runs body on run (platform::RunProgram); returns the exit status.
int RunSequence(Run& run, const std::function<void(Run& run)>& body);

// The whole program, on run and a serial port of the run's own, which it
// hands to the stages that use it: returns its exit status. With fail_exit, a run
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

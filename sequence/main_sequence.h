// The program's one linear main sequence, its watchdog, its error trap and
// its Ctrl+Break handler.
#pragma once

namespace sequence {

// The watchdog's tick: 182 ticks of the PC timer (65536 / 1193182 s each),
// just under 10 seconds, and the limit of a run, seconds since its start (or
// of each call after the first, since that call's start).
inline constexpr double kWatchdogPeriod = 182 * 65536.0 / 1193182.0;
inline constexpr float kRunLimit = 50.0f;

// Handlers of the periodic tick, of the error trap and of Ctrl+Break.
void Watchdog();
void ErrorTrap();
void Break();

// The whole program: returns its exit status. With fail_exit, a run that
// would end with 0 without having set the clock ends with FailExitStatus.
int Main(bool fail_exit = false);

}  // namespace sequence

// verevo --check: whether the modem answers its initialisation string, without
// a call, so that a modem can be set up without paying for one.
#pragma once

namespace sequence {

// Reads KX.CNF, opens the port and takes its lock, sends the initialisation
// string and waits for the modem's "OK" (kInitAnswerTime and the string's
// pauses, as a call does), then closes the port and lets the lock
// go; dials nothing. Returns the exit status: 0 when the modem answered, else
// the status a call that ended the same way has under --fail-exit (1 KXPATH
// not set, 14 no answer in time, 15 a fault, 16 cancelled, 17 to 21 the faults
// told apart, 255 a fault before the start).
int Check();

}  // namespace sequence

// The conversation with the Hayes modem: for each number in turn, the
// initialisation, the dial command, the call loop, the hang-up and the call's
// duration; and the hang-up on every way out after dialling.
#pragma once

#include <limits>
#include <optional>

#include "platform.h"
#include "run.h"

namespace sequence {

// The calls: run's numbers in turn on port, each with the port opened, the modem
// initialised, the number dialled, its markers taken and the clock set, the
// hang-up and the call's duration. A call that ends without setting the clock
// (busy, no carrier, no answer, no usable time code) is followed, after a
// pause, by a call to the next number; the first that sets the clock, "NO
// DIALTONE", Escape and every end of the program end the calls. The lock that
// the port keeps between the calls goes once they are over.
void ModemDialogue(Run& run, platform::SerialPort& port);

// Seconds from the start of the initialisation within which the modem must
// answer "OK", beyond the pauses ("~") that its initialisation string asks
// for. A modem answers a command within a second, a reset within a few.
inline constexpr double kInitAnswerTime = 10.0;

// The start of every call, and all that verevo --check does: the port opened
// (and its lock taken), the initialisation string sent, and the modem's "OK"
// awaited, for kInitAnswerTime and the string's pauses: a modem that has not
// answered by then ends the run ("The modem on DEV did not answer OK to
// STRING within N seconds.", the outcome a timeout), long before the
// watchdog. Escape meanwhile ends the program ("Call cancelled").
void OpenAndInitialise(Run& run, platform::SerialPort& port);

// The hang-up on a way out of the program (a fault, a signal, Ctrl+Break, the
// watchdog) after dialling: the run's modem's escape ("+++"), its hang-up
// ("ATH") and a bounded wait for its answer (OK, ERROR or a failure result),
// as at the end of a call (the hang-up alone once a result word has left the
// modem in command mode), unless the hang-up was already sent; then the port closes, dropping DTR. A fault during it ends
// it and is traced; a way out during it ends it too, and never starts another.
// False when Escape cut the wait short ("Call cancelled").
bool HangUpOnTheWayOut(Run& run, platform::SerialPort& port);

// The watchdog's end, "ERROR: TIMEOUT!" printed: after dialling, the call is
// hung up on the way out and the next number dialled, or the run ended when
// none is left; before dialling, the end of the run. Never returns.
[[noreturn]] void EndOnTimeout(const Dialogue& dialogue);

// How the call loop ended: the call has its markers, the user cancelled it, or the modem reported a failure.
enum class CallOutcome { kClockSet, kCancelled, kFailed };

// The call loop's steps for one received byte, callable one at a time by a
// caller that feeds the line itself and looks at the run in between.
//
// Appends the next byte received on port to reception's RxBuffer; false when none waits, and then
// the program waits for the next byte, key or tick, or until wake_at
// (monotonic seconds).
bool ReceiveStep(platform::SerialPort& port, Reception& reception,
                 double wake_at = std::numeric_limits<double>::infinity());
// What the receive step does with a byte it has read, backlog bytes still
// unread behind it: appends it to RxBuffer.
void Received(ReceivedBytes& bytes, char byte, int backlog);
// What the call loop does with the byte that ReceiveStep just appended: the
// time code's handling, then a modem's failure result on a line of its own or
// the end of a line; the call loop's outcome once it has one. A marker's echo
// goes out on port.
std::optional<CallOutcome> CallByteHandling(Run& run, platform::SerialPort& port);

}  // namespace sequence

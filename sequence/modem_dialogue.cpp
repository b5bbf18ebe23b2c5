// The conversation with the Hayes modem: for each number in turn, the
// initialisation, the dial command, the call loop, the hang-up and the call's
// duration; and the hang-up on every way out after dialling.
#include "modem_dialogue.h"

#include <functional>
#include <optional>
#include <string>
#include <string_view>

#include "clock_setting.h"
#include "dial.h"
#include "line_timing.h"
#include "outcome.h"
#include "platform.h"
#include "run_state.h"
#include "samples.h"
#include "time_code.h"

namespace sequence {
namespace {

constexpr double kNever = std::numeric_limits<double>::infinity();
constexpr float kCommandPause = 1.2f;  // seconds of quiet around the hang-up and before dialling
// Seconds from the end of one call to the port's opening for the next number: the modem settles after its
// hang-up, and the exchange lets the line go.
constexpr double kPauseBetweenCalls = 5.0;
// Seconds that the hang-up on a way out waits for the modem's answer to "ATH" before DTR drops: a modem
// answers within a second, and a run that is ending waits no longer than it must.
constexpr double kWayOutAnswerLimit = 3.0;

constexpr char kCarriageReturn = '\r';
constexpr char kLineFeed = '\n';
constexpr char kVerticalBar = '|';
constexpr char kTilde = '~';

// The watchdog's end of a call after dialling, on its way from the tick to the loop over the numbers.
struct CallTimedOut {};

// True while the loop over the numbers is there to catch CallTimedOut.
bool calls_under_way = false;

bool RxBufferHolds(const std::string& text) { return ThisRun.RxBuffer.find(text) != std::string::npos; }

// The line that RxBuffer's first carriage return ends, without it and without the line feed that the line
// before left at the front; nothing while no line has ended.
std::optional<std::string_view> EndedLine() {
    const std::string_view buffer = ThisRun.RxBuffer;
    const size_t end = buffer.find(kCarriageReturn);
    if (end == std::string_view::npos) return std::nullopt;
    std::string_view line = buffer.substr(0, end);
    while (!line.empty() && line.front() == kLineFeed) line.remove_prefix(1);
    return line;
}

// The modem's failure result that the line is. A result is a word on a line of its own, as a Hayes modem sends
// it between CR LF: the same letters within a service's line are its text. Hayes modems spell result 6 "NO
// DIALTONE", others "NO DIAL TONE".
std::optional<Outcome> FailureResult(std::string_view line) {
    if (line == "NO DIALTONE" || line == "NO DIAL TONE") return Outcome::kNoDialTone;
    if (line == "BUSY") return Outcome::kBusy;
    if (line == "NO CARRIER") return Outcome::kNoCarrier;
    return std::nullopt;
}

bool EscapePressed() {
    const std::optional<int> key = platform::ReadKey();
    return key && *key == platform::kEscapeKey;
}

}  // namespace

// One byte a pass, as the line delivers them: however the kernel grouped them, each pass sees what it
// would have seen at 1200 bit/s.
bool ReceiveStep(double wake_at) {
    const int waiting = platform::SerialWaiting();
    if (platform::WasSuspended()) {
        // The program was stopped: what it had read belongs to a moment long past.
        ThisRun.RxBuffer.clear();
        ThisRun.TimeLine.clear();
        ThisRun.Chains.clear();
    }
    if (waiting == 0) {
        platform::WaitForInput(wake_at);
        return false;
    }
    Received(platform::SerialRead(1)[0], waiting - 1);
    return true;
}

void Received(char byte, int backlog) {
    ThisRun.RxBuffer += byte;
    ThisRun.LastReceived = byte;
    ThisRun.Backlog = backlog;
}

namespace {

// Drops the first line of RxBuffer, up to and including its carriage return.
void DiscardLine() {
    const size_t end = ThisRun.RxBuffer.find(kCarriageReturn);
    if (end != std::string::npos) ThisRun.RxBuffer.erase(0, end + 1);
}

// Digits, letters and "=", and the characters that Hayes commands are spelled with (&F, \N, %C, +++, S0?);
// blanks and everything else stay out.
bool PassesFilter(char c) {
    return (c >= '0' && c <= '9') || c == '=' || (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || c == '&' ||
           c == '\\' || c == '%' || c == '+' || c == '?';
}

void SendModemInit() {
    platform::Print("Initializing Modem  ... ");
    for (char c : ThisRun.ModemInit) {
        platform::Step();
        if (PassesFilter(c)) {
            platform::SerialWrite(std::string(1, c));
            platform::Print(std::string(1, c));
        } else if (c == kVerticalBar) {
            platform::SerialWrite(std::string(1, kCarriageReturn));
            platform::Print("   ");
        } else if (c == kTilde) {
            calendar::Delay(ThisRun.PauseLength);
        }
    }
}

// The passes of a wait for the modem or the service: each a step boundary, the Escape check and at most one
// received byte. done(true) is asked after each byte, done(false) after each wake without one (a key, a tick,
// or wake_at, monotonic seconds, while it lies ahead), until it says the wait is over. False when Escape ended
// it ("Call cancelled").
bool ReceiveUntil(const std::function<bool(bool received)>& done, double wake_at = kNever) {
    for (;;) {
        platform::Step();
        if (EscapePressed()) {
            platform::PrintLine("Call cancelled");
            return false;
        }
        // Once past, the wake time would wake every pass at once.
        const bool received = ReceiveStep(platform::MonotonicSeconds() < wake_at ? wake_at : kNever);
        if (done(received)) return true;
    }
}

void InitWait() {
    const bool answered = ReceiveUntil([](bool received) {
        if (!received) return false;
        if (RxBufferHolds("OK")) return true;
        DiscardLine();
        return false;
    });
    if (!answered) {
        NoteOutcome(Outcome::kCancelled);
        platform::SerialClose();
        platform::End(0);
    }
}

void Dial() {
    platform::PrintLine(DialingText());
    platform::PrintLine();
    platform::PrintLine("Press Escape to Cancel");
    ThisRun.DialTime = calendar::TakeStamp();
    platform::SerialWriteLine("ATDT" + ThisRun.DialString);
    ThisRun.RxBuffer.clear();
}

}  // namespace

std::optional<CallOutcome> CallByteHandling() {
    if (TimeCodeHandling()) return CallOutcome::kClockSet;
    const std::optional<std::string_view> line = EndedLine();
    if (!line) return std::nullopt;
    if (const std::optional<Outcome> failure = FailureResult(*line)) {
        platform::PrintLine(ThisRun.RxBuffer);
        NoteOutcome(*failure);
        return CallOutcome::kFailed;
    }
    if (line->starts_with("CONNECT")) ThisRun.Answered = true;
    DiscardLine();
    return std::nullopt;
}

namespace {

CallOutcome CallLoop() {
    std::optional<CallOutcome> outcome;
    const bool ended = ReceiveUntil(
        [&outcome](bool received) {
            if (received) {
                outcome = CallByteHandling();
            } else if (CallHasItsMarkers()) {
                // The line fell silent: the last marker's deadline is kept by the time, not by the next byte.
                outcome = CallOutcome::kClockSet;
            }
            return outcome.has_value();
        },
        LastMarkerDeadline());
    if (ended) return *outcome;
    NoteOutcome(Outcome::kCancelled);
    return CallOutcome::kCancelled;
}

void HangUp() {
    calendar::Delay(kCommandPause);
    // What the service sent meanwhile is read by nobody; left in the port it would overflow the receive
    // buffer before the hang-up wait reads the modem's answer.
    platform::SerialDiscardInput();
    platform::SerialWrite("+++");
    calendar::Delay(kCommandPause);
    platform::SerialWriteLine("ATH");
    ThisRun.HangUpSent = true;
    ThisRun.RxBuffer.clear();
}

// Until the modem's "OK", or a failure result, stands on a line of its own (what the service sent before the
// modem took the escape may still come first), or until the monotonic time until. False when Escape cut it short.
bool HangUpWait(double until = kNever) {
    return ReceiveUntil(
        [until](bool received) {
            if (received) {
                if (const std::optional<std::string_view> line = EndedLine()) {
                    if (*line == "OK" || FailureResult(*line)) return true;
                    DiscardLine();
                }
            }
            return platform::MonotonicSeconds() >= until;
        },
        until);
}

void EndOfCall() {
    platform::SerialClose();
    platform::PrintLine();
    platform::Print("Call duration:");
    platform::PrintNumber(calendar::ElapsedSince(ThisRun.DialTime));
    platform::PrintLine("seconds.");
}

}  // namespace

void OpenAndInitialise() {
    platform::SerialOpen(ThisRun.PortSettings);
    SendModemInit();
    InitWait();
}

namespace {

// One call to DialString, from the port's opening to the call's duration: true unless Escape ended it.
bool Call() {
    OpenAndInitialise();
    platform::PrintLine("");
    platform::PrintLine();
    platform::PrintLine("OK");
    platform::PrintLine();
    calendar::Delay(kCommandPause);
    Dial();
    const CallOutcome outcome = CallLoop();
    if (outcome == CallOutcome::kClockSet) ClockSettingAndReport();
    HangUp();
    const bool hang_up_waited = HangUpWait();
    EndOfCall();
    return outcome != CallOutcome::kCancelled && hang_up_waited;
}

// The pause before the next number, Escape ending the run ("Call cancelled").
void PauseBeforeTheNextNumber() {
    const double until = platform::MonotonicSeconds() + kPauseBetweenCalls;
    while (platform::MonotonicSeconds() < until) {
        platform::Step();
        if (EscapePressed()) {
            platform::PrintLine("Call cancelled");
            NoteOutcome(Outcome::kCancelled);
            platform::End(0);
        }
        platform::WaitForInput(until);
    }
    platform::PrintLine();
}

// Whether a call that ended so leaves the next number worth a try: not once the clock is set, nor when the
// line has no dial tone (no other number would get one), nor after the user cancelled.
bool WorthTheNextNumber(Outcome outcome) {
    return outcome != Outcome::kClockSet && outcome != Outcome::kNoDialTone && outcome != Outcome::kCancelled;
}

}  // namespace

bool HangUpOnTheWayOut() {
    // A way out during the hang-up of another just ends.
    if (ThisRun.LeavingCall) return true;
    ThisRun.LeavingCall = true;
    struct Left {
        ~Left() { ThisRun.LeavingCall = false; }
    } left;
    bool waited = true;
    if (ThisRun.DialTime != 0 && !ThisRun.HangUpSent) {
        platform::Trace("the hang-up on the way out");
        try {
            // What waited is nobody's now; and a line that has gone away says so here, before the pauses.
            platform::SerialDiscardInput();
            platform::SerialWaiting();
            HangUp();
            waited = HangUpWait(platform::MonotonicSeconds() + kWayOutAnswerLimit);
        } catch (const platform::Fault& fault) {
            // A line that has failed takes no command: dropping DTR is all that is left.
            platform::Trace(std::string("the hang-up on the way out ends on a fault: ") + fault.what() + ": " +
                            fault.Cause());
        }
    }
    platform::SerialClose();
    return waited;
}

void EndOnTimeout() {
    if (calls_under_way && ThisRun.DialTime != 0) throw CallTimedOut{};
    platform::End(0);
}

void ModemDialogue() {
    // Each call begins from the run as the calls found it: what one call received is no other's.
    const RunState before_calls = ThisRun;
    const size_t calls = before_calls.DialStrings.size();
    calls_under_way = true;
    struct Over {
        ~Over() { calls_under_way = false; }
    } over;
    for (size_t call = 0; call < calls; ++call) {
        if (call > 0) {
            ThisRun = before_calls;
            ThisRun.StartTime = calendar::TakeStamp();  // the watchdog's time of its own
        }
        ThisRun.DialString = before_calls.DialStrings[call];
        bool go_on = false;
        try {
            if (call > 0) PauseBeforeTheNextNumber();
            go_on = Call();
        } catch (const CallTimedOut&) {
            go_on = HangUpOnTheWayOut();
        } catch (const platform::ProgramEnd&) {
            HangUpOnTheWayOut();
            throw;
        }
        go_on = go_on && call + 1 < calls && WorthTheNextNumber(ThisRun.RunOutcome);
        platform::Trace("call " + std::to_string(call + 1) + " of " + std::to_string(calls) + " to " +
                        ThisRun.DialString + " ended: " + OutcomeText(ThisRun.RunOutcome) +
                        (go_on ? "; the next number follows" : ""));
        if (!go_on) return;
    }
}

}  // namespace sequence

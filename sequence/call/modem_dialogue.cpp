// The conversation with the Hayes modem: for each number in turn, the
// initialisation, the dial command, the call loop, the hang-up and the call's
// duration; and the hang-up on every way out after dialling.
#include "modem_dialogue.h"

#include <algorithm>
#include <cstdio>
#include <functional>
#include <optional>
#include <string>
#include <string_view>

#include "clock_setting.h"
#include "dial.h"
#include "line_timing.h"
#include "modem.h"
#include "outcome.h"
#include "platform.h"
#include "reception.h"
#include "result_line.h"
#include "samples.h"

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

// The line that RxBuffer's first carriage return ends, without it and without the line feed that the line
// before left at the front; nothing while no line has ended.
std::optional<std::string_view> EndedLine(std::string_view buffer) {
    const size_t end = buffer.find(kCarriageReturn);
    if (end == std::string_view::npos) return std::nullopt;
    std::string_view line = buffer.substr(0, end);
    while (!line.empty() && line.front() == kLineFeed) line.remove_prefix(1);
    return line;
}

// How the run ends when the modem's result ends the call without a connection; nothing for any other result.
std::optional<Outcome> FailureOutcome(ModemResult result) {
    switch (result) {
        case ModemResult::kNoDialTone: return Outcome::kNoDialTone;
        case ModemResult::kBusy: return Outcome::kBusy;
        case ModemResult::kNoCarrier: return Outcome::kNoCarrier;
        case ModemResult::kOk:
        case ModemResult::kError:
        case ModemResult::kConnect: break;
    }
    return std::nullopt;
}

bool EscapePressed() {
    const std::optional<int> key = platform::ReadKey();
    return key && *key == platform::kEscapeKey;
}

}  // namespace

// One byte a pass, as the line delivers them: however the kernel grouped them, each pass sees what it
// would have seen at 1200 bit/s.
bool ReceiveStep(platform::SerialPort& port, Reception& reception, double wake_at) {
    const int waiting = port.Waiting();
    if (platform::WasSuspended()) {
        // The program was stopped: what it had read belongs to a moment long past.
        reception.bytes.RxBuffer.clear();
        reception.services.ForgetLines();
        reception.Chains.clear();
    }
    if (waiting == 0) {
        platform::WaitForInput(wake_at);
        return false;
    }
    Received(reception.bytes, port.Read(1)[0], waiting - 1);
    return true;
}

void Received(ReceivedBytes& bytes, char byte, int backlog) {
    bytes.RxBuffer += byte;
    bytes.LastReceived = byte;
    bytes.Backlog = backlog;
}

namespace {

// Drops the first line of RxBuffer, up to and including its carriage return.
void DiscardLine(std::string& buffer) {
    const size_t end = buffer.find(kCarriageReturn);
    if (end != std::string::npos) buffer.erase(0, end + 1);
}

void SendModemInit(platform::SerialPort& port, const Modem& modem, const Settings& settings) {
    platform::Print("Initializing Modem  ... ");
    for (char c : settings.ModemInit) {
        platform::Step();
        if (modem.SpellsCommands(c)) {
            port.Write(std::string(1, c));
            platform::Print(std::string(1, c));
        } else if (c == kVerticalBar) {
            port.Write(std::string(1, kCarriageReturn));
            platform::Print("   ");
        } else if (c == kTilde) {
            calendar::Delay(settings.PauseLength);
        }
    }
}

// The passes of every wait that Escape may end: each a step boundary, the Escape check, then pass, which
// waits for what it is after and says whether the wait is over. False when Escape ended it ("Call
// cancelled").
bool WaitUnlessEscape(const std::function<bool()>& pass) {
    for (;;) {
        platform::Step();
        if (EscapePressed()) {
            platform::PrintLine("Call cancelled");
            return false;
        }
        if (pass()) return true;
    }
}

// The passes of a wait for the modem or the service, each taking at most one received byte. done(true) is
// asked after each byte, done(false) after each wake without one (a key, a tick, or wake_at, monotonic
// seconds, while it lies ahead), until it says the wait is over. False when Escape ended it.
bool ReceiveUntil(platform::SerialPort& port, Reception& reception, const std::function<bool(bool received)>& done,
                  double wake_at = kNever) {
    return WaitUnlessEscape([&port, &reception, &done, wake_at] {
        // Once past, the wake time would wake every pass at once.
        return done(ReceiveStep(port, reception, platform::MonotonicSeconds() < wake_at ? wake_at : kNever));
    });
}

// The pauses that the initialisation string's tildes ask for, seconds.
double InitPauses(const Settings& settings) {
    return static_cast<double>(std::count(settings.ModemInit.begin(), settings.ModemInit.end(), '~')) *
           settings.PauseLength;
}

// Until the modem's "OK", or the limit (monotonic seconds): a modem that says nothing, or only something
// else, is named with what it was sent.
void InitWait(Run& run, platform::SerialPort& port, double until) {
    std::string& buffer = run.reception.bytes.RxBuffer;
    bool ok = false;
    const bool answered = ReceiveUntil(
        port, run.reception,
        [&buffer, &ok, &run, until](bool received) {
            if (received) {
                if ((ok = run.modem.HoldsOk(buffer))) return true;
                DiscardLine(buffer);
            }
            return platform::MonotonicSeconds() >= until;
        },
        until);
    if (ok) return;
    if (answered) {
        // The echo of the initialisation string has no line end yet.
        platform::PrintLine();
        char seconds[32];
        std::snprintf(seconds, sizeof seconds, "%g", kInitAnswerTime + InitPauses(run.settings));
        const std::string device = port.Device();
        platform::PrintLine((device.empty() ? std::string("The modem") : "The modem on " + device) +
                            " did not answer OK to " + run.settings.ModemInit + " within " + seconds + " seconds.");
        NoteOutcome(run.RunOutcome, Outcome::kTimeout);
    } else {
        NoteOutcome(run.RunOutcome, Outcome::kCancelled);
    }
    port.Close();
    platform::End(0);
}

void Dial(Run& run, platform::SerialPort& port) {
    platform::PrintLine(DialingText(run.settings.DialString));
    // A service started without a terminal has no Escape to press.
    if (platform::KeyboardIsTerminal()) {
        platform::PrintLine();
        platform::PrintLine("Press Escape to Cancel");
    }
    run.dialogue.DialTime = calendar::TakeStamp();
    port.WriteLine(run.modem.DialCommand(run.settings.DialString));
    run.reception.bytes.RxBuffer.clear();
}

}  // namespace

std::optional<CallOutcome> CallByteHandling(Run& run, platform::SerialPort& port) {
    const CodeHandled handled =
        TimeCodeHandling(run.reception, port, run.samples, run.settings.Delay, run.dialogue.StartTime);
    if (handled.service_answered) run.dialogue.Answered = true;
    if (handled.has_its_markers) return CallOutcome::kClockSet;
    std::string& buffer = run.reception.bytes.RxBuffer;
    const std::optional<std::string_view> line = EndedLine(buffer);
    if (!line) return std::nullopt;
    const std::optional<ModemResult> result = run.modem.ResultOf(*line);
    if (const std::optional<Outcome> failure = result ? FailureOutcome(*result) : std::nullopt) {
        run.dialogue.CommandMode = true;
        platform::PrintLine(buffer);
        NoteOutcome(run.RunOutcome, *failure);
        return CallOutcome::kFailed;
    }
    if (result == ModemResult::kConnect) run.dialogue.Answered = true;
    DiscardLine(buffer);
    return std::nullopt;
}

namespace {

CallOutcome CallLoop(Run& run, platform::SerialPort& port) {
    std::optional<CallOutcome> outcome;
    const bool ended = ReceiveUntil(
        port, run.reception,
        [&outcome, &run, &port](bool received) {
            if (received) {
                outcome = CallByteHandling(run, port);
            } else if (CallHasItsMarkers(run.samples, run.dialogue.StartTime)) {
                // The line fell silent: the last marker's deadline is kept by the time, not by the next byte.
                outcome = CallOutcome::kClockSet;
            }
            return outcome.has_value();
        },
        LastMarkerDeadline(run.dialogue.StartTime));
    if (ended) return *outcome;
    NoteOutcome(run.RunOutcome, Outcome::kCancelled);
    return CallOutcome::kCancelled;
}

// The hang-up from where it stands: the escape unless it has gone out, then the guard pause and "ATH". A way
// out that cut the pause after "+++" short waits it whole again, since a byte within it would make the escape
// data. A modem that has left the call on its own takes "ATH" at once: an escape there would be typed into its
// command line, and some modems answer "+++ATH" with ERROR.
void HangUp(Run& run, platform::SerialPort& port) {
    if (!run.dialogue.CommandMode) {
        if (!run.dialogue.HangUpBegun) {
            calendar::Delay(kCommandPause);
            // What the service sent meanwhile is read by nobody; left in the port it would overflow the receive
            // buffer before the hang-up wait reads the modem's answer.
            port.DiscardInput();
            port.Write(run.modem.escape);
            run.dialogue.HangUpBegun = true;
        }
        calendar::Delay(kCommandPause);
    }
    // Nothing that came before "ATH" answers it: the modem's "OK" to the escape waits in the port by now.
    port.DiscardInput();
    port.WriteLine(run.modem.hang_up);
    run.dialogue.HangUpSent = true;
    run.reception.bytes.RxBuffer.clear();
}

// The modem's answer to the hang-up: done (OK), refused (ERROR: the call is gone either way, and nothing else
// will come), or a failure result; anything but CONNECT.
bool AnswersTheHangUp(const Modem& modem, std::string_view line) {
    const std::optional<ModemResult> result = modem.ResultOf(line);
    return result && *result != ModemResult::kConnect;
}

// Until the modem's answer to "ATH" stands on a line of its own (what the service sent before the modem took
// the escape may still be on its way), or until the monotonic time until. False when Escape cut it short.
bool HangUpWait(platform::SerialPort& port, const Modem& modem, Reception& reception, double until = kNever) {
    std::string& buffer = reception.bytes.RxBuffer;
    return ReceiveUntil(
        port, reception,
        [until, &buffer, &modem](bool received) {
            if (received) {
                if (const std::optional<std::string_view> line = EndedLine(buffer)) {
                    if (AnswersTheHangUp(modem, *line)) return true;
                    DiscardLine(buffer);
                }
            }
            return platform::MonotonicSeconds() >= until;
        },
        until);
}

void EndOfCall(platform::SerialPort& port, const Dialogue& dialogue) {
    port.Close();
    platform::PrintLine();
    platform::Print("Call duration:");
    platform::PrintNumber(calendar::ElapsedSince(dialogue.DialTime));
    platform::PrintLine("seconds.");
}

}  // namespace

void OpenAndInitialise(Run& run, platform::SerialPort& port) {
    port.Open(run.settings.PortSettings);
    const double until = platform::MonotonicSeconds() + kInitAnswerTime + InitPauses(run.settings);
    SendModemInit(port, run.modem, run.settings);
    InitWait(run, port, until);
}

namespace {

// One call to DialString, from the port's opening to the call's duration: true unless Escape ended it.
bool Call(Run& run, platform::SerialPort& port) {
    OpenAndInitialise(run, port);
    platform::PrintLine("");
    platform::PrintLine();
    platform::PrintLine("OK");
    platform::PrintLine();
    calendar::Delay(kCommandPause);
    Dial(run, port);
    const CallOutcome outcome = CallLoop(run, port);
    if (outcome == CallOutcome::kClockSet) {
        const std::optional<CallEstimate> estimate = CallConsensus(run.samples, run.RunOutcome);
        run.NoConsensus = !estimate;
        if (estimate) {
            ClockSettingAndReport(run.samples, *estimate, run.before, run.RunOutcome);
            run.Estimate = estimate;
        }
    }
    HangUp(run, port);
    const bool hang_up_waited = HangUpWait(port, run.modem, run.reception);
    EndOfCall(port, run.dialogue);
    return outcome != CallOutcome::kCancelled && hang_up_waited;
}

// The pause before the next number, Escape ending the run ("Call cancelled").
void PauseBeforeTheNextNumber(Outcome& run_outcome) {
    const double until = platform::MonotonicSeconds() + kPauseBetweenCalls;
    const bool paused = WaitUnlessEscape([until] {
        platform::WaitForInput(until);
        return platform::MonotonicSeconds() >= until;
    });
    if (!paused) {
        NoteOutcome(run_outcome, Outcome::kCancelled);
        platform::End(0);
    }
    platform::PrintLine();
}

// Whether a call that ended so leaves the next number worth a try: not once the clock is set, nor when the
// line has no dial tone (no other number would get one), nor after the user cancelled.
bool WorthTheNextNumber(Outcome outcome) {
    return outcome != Outcome::kClockSet && outcome != Outcome::kNoDialTone && outcome != Outcome::kCancelled;
}

}  // namespace

bool HangUpOnTheWayOut(Run& run, platform::SerialPort& port) {
    // A way out during the hang-up of another just ends.
    if (run.dialogue.LeavingCall) return true;
    run.dialogue.LeavingCall = true;
    struct Left {
        bool& leaving;
        ~Left() { leaving = false; }
    } left{run.dialogue.LeavingCall};
    bool waited = true;
    if (run.dialogue.DialTime != 0 && !run.dialogue.HangUpSent) {
        platform::Trace(run.dialogue.CommandMode   ? "the hang-up on the way out, the modem in command mode"
                        : run.dialogue.HangUpBegun ? "the hang-up on the way out, after the escape already sent"
                                                   : "the hang-up on the way out");
        try {
            // What waited is nobody's now; and a line that has gone away says so here, before the pauses.
            port.DiscardInput();
            port.Waiting();
            HangUp(run, port);
            waited = HangUpWait(port, run.modem, run.reception, platform::MonotonicSeconds() + kWayOutAnswerLimit);
        } catch (const platform::Fault& fault) {
            // A line that has failed takes no command: dropping DTR is all that is left.
            platform::Trace(std::string("the hang-up on the way out ends on a fault: ") + fault.what() + ": " +
                            fault.Cause());
        }
    }
    port.Close();
    return waited;
}

void EndOnTimeout(const Dialogue& dialogue) {
    if (dialogue.CallsUnderWay && dialogue.DialTime != 0) throw CallTimedOut{};
    platform::End(0);
}

void ModemDialogue(Run& run, platform::SerialPort& port) {
    run.dialogue.CallsUnderWay = true;
    // Each call begins from the run as the calls found it: what one call received is no other's.
    const Run before_calls = run;
    const size_t calls = before_calls.settings.DialStrings.size();
    struct Over {
        Dialogue& dialogue;
        platform::SerialPort& port;
        ~Over() {
            dialogue.CallsUnderWay = false;
            port.Unlock();  // the line that the list held
        }
    } over{run.dialogue, port};
    for (size_t call = 0; call < calls; ++call) {
        if (call > 0) {
            run = before_calls;
            run.dialogue.StartTime = calendar::TakeStamp();  // the watchdog's time of its own
        }
        run.settings.DialString = before_calls.settings.DialStrings[call];
        bool go_on = false;
        try {
            if (call > 0) PauseBeforeTheNextNumber(run.RunOutcome);
            go_on = Call(run, port);
        } catch (const CallTimedOut&) {
            go_on = HangUpOnTheWayOut(run, port);
        } catch (const platform::ProgramEnd&) {
            HangUpOnTheWayOut(run, port);
            throw;
        }
        go_on = go_on && call + 1 < calls && WorthTheNextNumber(run.RunOutcome);
        platform::Trace("call " + std::to_string(call + 1) + " of " + std::to_string(calls) + " to " +
                        run.settings.DialString + " ended: " + OutcomeText(run.RunOutcome) +
                        (go_on ? "; the next number follows" : ""));
        TellResult(run);
        if (!go_on) return;
    }
}

}  // namespace sequence

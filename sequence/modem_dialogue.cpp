// The conversation with the Hayes modem: initialisation, the dial command,
// the call loop, the hang-up and the call's duration.
#include "modem_dialogue.h"

#include <optional>

#include "clock_setting.h"
#include "line_timing.h"
#include "platform.h"
#include "run_state.h"

namespace sequence {
namespace {

constexpr float kCommandPause = 1.2f;  // seconds of quiet around the hang-up and before dialling

constexpr char kCarriageReturn = '\r';
constexpr char kVerticalBar = '|';
constexpr char kTilde = '~';

bool Holds(const std::string& text) { return State.RxBuffer.find(text) != std::string::npos; }

// The modem's failure result that RxBuffer holds, if any. Hayes modems spell result 6 "NO DIALTONE",
// others "NO DIAL TONE".
std::optional<Outcome> Failure() {
    if (Holds("NO DIAL TONE") || Holds("NO DIALTONE")) return Outcome::kNoDialTone;
    if (Holds("BUSY")) return Outcome::kBusy;
    if (Holds("NO CARRIER")) return Outcome::kNoCarrier;
    return std::nullopt;
}

bool HoldsLineEnd() { return State.RxBuffer.find(kCarriageReturn) != std::string::npos; }

bool EscapePressed() {
    const std::optional<int> key = platform::ReadKey();
    return key && *key == platform::kEscapeKey;
}

}  // namespace

// One byte a pass, as the line delivers them: however the kernel grouped them, each pass sees what it
// would have seen at 1200 bit/s.
bool ReceiveStep() {
    const int waiting = platform::SerialWaiting();
    if (platform::WasSuspended()) {
        // The program was stopped: what it had read belongs to a moment long past.
        State.RxBuffer.clear();
        State.TimeLine.clear();
        State.ChainEnd.reset();
    }
    if (waiting == 0) {
        platform::WaitForInput();
        return false;
    }
    Received(platform::SerialRead(1)[0], waiting - 1);
    return true;
}

void Received(char byte, int backlog) {
    State.RxBuffer += byte;
    State.LastReceived = byte;
    State.Backlog = backlog;
}

namespace {

// Drops the first line of RxBuffer, up to and including its carriage return.
void DiscardLine() {
    const size_t end = State.RxBuffer.find(kCarriageReturn);
    if (end != std::string::npos) State.RxBuffer.erase(0, end + 1);
}

// Digits, letters and "=", and the characters that Hayes commands are spelled with (&F, \N, %C, +++, S0?);
// blanks and everything else stay out.
bool PassesFilter(char c) {
    return (c >= '0' && c <= '9') || c == '=' || (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || c == '&' ||
           c == '\\' || c == '%' || c == '+' || c == '?';
}

void SendModemInit() {
    platform::Print("Initializing Modem  ... ");
    for (char c : State.ModemInit) {
        platform::Step();
        if (PassesFilter(c)) {
            platform::SerialWrite(std::string(1, c));
            platform::Print(std::string(1, c));
        } else if (c == kVerticalBar) {
            platform::SerialWrite(std::string(1, kCarriageReturn));
            platform::Print("   ");
        } else if (c == kTilde) {
            calendar::Delay(State.PauseLength);
        }
    }
}

void InitWait() {
    for (;;) {
        platform::Step();
        if (EscapePressed()) {
            platform::PrintLine("Call cancelled");
            NoteOutcome(Outcome::kCancelled);
            platform::SerialClose();
            platform::End(0);
        }
        if (!ReceiveStep()) continue;
        if (Holds("OK")) return;
        DiscardLine();
    }
}

void Dial() {
    platform::PrintLine(DialingText());
    platform::PrintLine();
    platform::PrintLine("Press Escape to Cancel");
    State.DialTime = calendar::TakeStamp();
    platform::SerialWriteLine("ATDT" + State.DialString);
    State.RxBuffer.clear();
}

}  // namespace

std::optional<CallOutcome> CallByteHandling() {
    if (TimeCodeHandling()) return CallOutcome::kClockSet;
    if (HoldsLineEnd()) {
        if (const std::optional<Outcome> failure = Failure()) {
            platform::PrintLine(State.RxBuffer);
            NoteOutcome(*failure);
            return CallOutcome::kFailed;
        }
        if (Holds("CONNECT")) State.Answered = true;
        DiscardLine();
    }
    return std::nullopt;
}

namespace {

CallOutcome CallLoop() {
    for (;;) {
        platform::Step();
        if (EscapePressed()) {
            platform::PrintLine("Call cancelled");
            NoteOutcome(Outcome::kCancelled);
            return CallOutcome::kCancelled;
        }
        if (!ReceiveStep()) continue;
        if (const std::optional<CallOutcome> outcome = CallByteHandling()) return *outcome;
    }
}

void HangUp() {
    calendar::Delay(kCommandPause);
    // What the service sent meanwhile is read by nobody; left in the port it would overflow the receive
    // buffer before the hang-up wait reads the modem's answer.
    platform::SerialDiscardInput();
    platform::SerialWrite("+++");
    calendar::Delay(kCommandPause);
    platform::SerialWriteLine("ATH");
    State.RxBuffer.clear();
}

void HangUpWait() {
    for (;;) {
        platform::Step();
        if (EscapePressed()) {
            platform::PrintLine("Call cancelled");
            return;
        }
        if (!ReceiveStep()) continue;
        if (Holds("OK")) return;
        if (HoldsLineEnd()) {
            if (Failure()) return;
            DiscardLine();
        }
    }
}

void EndOfCall() {
    platform::SerialClose();
    platform::PrintLine();
    platform::Print("Call duration:");
    platform::PrintNumber(calendar::ElapsedSince(State.DialTime));
    platform::PrintLine("seconds.");
}

}  // namespace

void ModemDialogue() {
    platform::SerialOpen("COM" + State.PortLine.substr(State.PortLine.empty() ? 0 : State.PortLine.size() - 1) +
                         ":" + std::to_string(kPortRate) + ",N,8,1,RB128,TB128,CS0,DS0");
    SendModemInit();
    InitWait();
    platform::PrintLine("");
    platform::PrintLine();
    platform::PrintLine("OK");
    platform::PrintLine();
    calendar::Delay(kCommandPause);
    Dial();
    if (CallLoop() == CallOutcome::kClockSet) ClockSettingAndReport();
    HangUp();
    HangUpWait();
    EndOfCall();
}

}  // namespace sequence

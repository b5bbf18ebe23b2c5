// The conversation with the Hayes modem: initialisation, the dial command,
// the call loop, the hang-up and the call's duration.
#include "modem_dialogue.h"

#include <functional>
#include <optional>

#include "clock_setting.h"
#include "dial.h"
#include "line_timing.h"
#include "outcome.h"
#include "platform.h"
#include "run_state.h"
#include "time_code.h"

namespace sequence {
namespace {

constexpr float kCommandPause = 1.2f;  // seconds of quiet around the hang-up and before dialling

constexpr char kCarriageReturn = '\r';
constexpr char kVerticalBar = '|';
constexpr char kTilde = '~';

bool RxBufferHolds(const std::string& text) { return ThisRun.RxBuffer.find(text) != std::string::npos; }

// The modem's failure result that RxBuffer holds, if any. Hayes modems spell result 6 "NO DIALTONE",
// others "NO DIAL TONE".
std::optional<Outcome> Failure() {
    if (RxBufferHolds("NO DIAL TONE") || RxBufferHolds("NO DIALTONE")) return Outcome::kNoDialTone;
    if (RxBufferHolds("BUSY")) return Outcome::kBusy;
    if (RxBufferHolds("NO CARRIER")) return Outcome::kNoCarrier;
    return std::nullopt;
}

bool HoldsLineEnd() { return ThisRun.RxBuffer.find(kCarriageReturn) != std::string::npos; }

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
        ThisRun.RxBuffer.clear();
        ThisRun.TimeLine.clear();
        ThisRun.Chains.clear();
    }
    if (waiting == 0) {
        platform::WaitForInput();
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

// The passes of a wait for the modem or the service: each a step boundary,
// the Escape check and at most one received byte, handed to on_byte until it
// says the wait is over. False when Escape ended it ("Call cancelled").
bool ReceiveUntil(const std::function<bool()>& on_byte) {
    for (;;) {
        platform::Step();
        if (EscapePressed()) {
            platform::PrintLine("Call cancelled");
            return false;
        }
        if (ReceiveStep() && on_byte()) return true;
    }
}

void InitWait() {
    const bool answered = ReceiveUntil([] {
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
    if (HoldsLineEnd()) {
        if (const std::optional<Outcome> failure = Failure()) {
            platform::PrintLine(ThisRun.RxBuffer);
            NoteOutcome(*failure);
            return CallOutcome::kFailed;
        }
        if (RxBufferHolds("CONNECT")) ThisRun.Answered = true;
        DiscardLine();
    }
    return std::nullopt;
}

namespace {

CallOutcome CallLoop() {
    std::optional<CallOutcome> outcome;
    if (ReceiveUntil([&outcome] { return (outcome = CallByteHandling()).has_value(); })) return *outcome;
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
    ThisRun.RxBuffer.clear();
}

void HangUpWait() {
    ReceiveUntil([] {
        if (RxBufferHolds("OK")) return true;
        if (!HoldsLineEnd()) return false;
        if (Failure()) return true;
        DiscardLine();
        return false;
    });
}

void EndOfCall() {
    platform::SerialClose();
    platform::PrintLine();
    platform::Print("Call duration:");
    platform::PrintNumber(calendar::ElapsedSince(ThisRun.DialTime));
    platform::PrintLine("seconds.");
}

}  // namespace

void ModemDialogue() {
    platform::SerialOpen("COM" + ThisRun.PortLine.substr(ThisRun.PortLine.empty() ? 0 : ThisRun.PortLine.size() - 1) +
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

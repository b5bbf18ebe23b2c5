// A Hayes-command modem of the 2400 bit/s kind with a time service on the far
// end of every call: command mode with echo, result codes, S registers and the
// settings of such a modem, dialling, the online state with the time code, the
// "+++" escape with its guard times, and DTR (the port being closed and opened
// again) as &D sets it. Pure logic over monotonic seconds; bytes leave through
// the emit callback when they arrive at the computer (see line.h and
// time_service.h for what arrives when).
#pragma once

#include <array>
#include <cstdint>
#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <string>

#include "call_line.h"
#include "hayes_command.h"
#include "line.h"
#include "service_clock.h"
#include "service_writers.h"
#include "time_service.h"

namespace modem {

// What the far end of a call does.
enum class Scenario {
    kAnswer,           // the time service answers
    kBusy,             // the line is busy
    kNoDialTone,       // no dial tone, in the Hayes spelling "NO DIALTONE"
    kNoDialToneSpaced, // no dial tone, spelled "NO DIAL TONE"
    kNoCarrier,        // nobody answers
    kSilent,           // the modem never answers anything
    kDrop,             // the carrier is lost during the first time-code line
    kNoise,            // line noise between the time-code lines
    kMute,             // answers, then sends nothing at all
};

struct ModemOptions {
    Scenario scenario = Scenario::kAnswer;
    const ServiceWriter* service = &DefaultService();  // the far end: one of the table's writers
    bool loopback = true;            // a service that measures the line does, from echoed markers
    double connect_delay = 1.5;      // seconds from the dial command to its result
    double utc_minus_monotonic = 0;  // the service's UTC (seconds since 1970) less the monotonic clock, at the start
    Leap leap = Leap::kNone;
    int64_t leap_month_of = 0;       // a UTC second in the month at whose end the leap second falls
    double character_time = 10.0 / 1200.0;  // seconds of one character on the line; 0 for no pacing
    double line_delay = 0;           // seconds each way through the phone line (the byte line: and the modem pair)
    bool hang_up_error = false;      // H with no call up (after NO CARRIER, BUSY, NO DIALTONE) answers ERROR
    LineKind line = LineKind::kBytes;  // what carries the call: bytes, or two modulating modems
    std::optional<double> snr;       // the modulated line: decibels of signal over noise; none: no noise
    bool band_filter = false;        // the modulated line: the 300-3400 Hz band of a telephone channel
    uint32_t noise_seed = 1;
    ImpairmentOptions impairments;   // bit errors and jitter of what the service sends
};

class HayesModem {
public:
    using Emit = std::function<void(const Delivery& delivery)>;
    // A line for the emulator's log, at monotonic second at.
    using Note = std::function<void(double at, const std::string& text)>;

    HayesModem(const ModemOptions& options, Emit emit, Note note = {});

    // A byte from the computer at monotonic time now.
    void Receive(char byte, double now);
    // Acts on whatever has fallen due by now, and hands over what has arrived.
    void Advance(double now);
    // When Advance next has something to do; infinity when nothing waits.
    double NextEvent() const;
    // The computer closed the port, a pseudo-terminal's stand-in for dropping
    // DTR, and opened it again. Nothing reaches the computer in between.
    void PortClosed(double now);
    void PortOpened(double now);
    // The time of one character at the speed the computer set on its port:
    // the echo and result codes go at it from now on (not when pacing is off).
    void PortCharacterTime(double seconds) {
        if (options_.character_time > 0) line_.SetPortCharacterTime(seconds);
    }
    // The service's UTC less the monotonic clock at monotonic second now, leap second applied.
    double UtcMinusMonotonic(double now) const { return clock_.UtcMinusMonotonic(now); }

private:
    // kTraining: the far end has answered and the modems train on each other's carrier.
    enum class Mode { kCommand, kDialling, kTraining, kOnline };

    // What the rest of a command line does after one of its commands.
    enum class AfterCommand {
        kNextCommand,  // the next command
        kEndOfLine,    // none: the line's answers and OK follow
        kResultGiven,  // none, and no OK: the command gave its own result (or gives it later, as dialling does)
    };
    // A command that acts rather than sets, as a row of the modem's table.
    struct ActionRow;
    static const ActionRow* FindAction(const std::string& name);

    void Reset();
    void Execute(const std::string& line, double now);
    // Carries out one command of a line; answers gathers what it shows before the final result.
    AfterCommand Perform(const HayesCommand& command, double now, std::string& answers);
    // Gives the result that ends the command line.
    AfterCommand FinalResult(int code, double now);
    AfterCommand Dial(double now);
    AfterCommand ReturnOnline(double now);
    std::string Identity() const;
    void Result(int code, double now);
    void Say(const std::string& bytes, double now) { line_.Send(bytes, now, false); }
    void Answer(double at);
    void Connect(double now);
    void HangUp(double now);
    void RunService(double now);
    double CarrierLossAt() const;
    std::string Profile() const;
    std::string LineEnd() const;
    int Setting(const std::string& name) const { return settings_.at(name); }
    // Seconds of quiet before and after "+++" (S12, in fiftieths of a second).
    double GuardTime() const { return registers_[12] / 50.0; }

    ModemOptions options_;
    Emit emit_;
    Note note_;
    ServiceClock clock_;
    Line line_;
    std::unique_ptr<CallLine> call_line_;
    TimeService service_;

    // Settings that Z and &F restore: "E", "V", "&D" and the rest, by their command's name.
    std::map<std::string, int> settings_;
    std::array<int, 40> registers_{};

    Mode mode_ = Mode::kCommand;
    std::string typed_;           // command line being typed
    bool call_up_ = false;        // a call is up (online, or in command mode after "+++")
    double dialled_at_ = 0;
    double connect_at_ = 0;
    bool far_end_gone_ = false;   // the far end hung up (the scenario drop); the modem has yet to notice
    // Escape sequence.
    double last_received_ = 0;
    double last_plus_ = 0;
    int pluses_ = 0;
};

}  // namespace modem

// A Hayes-command modem with the time service on the far end of every call:
// command mode with echo, result codes and S registers, dialling, the online
// state with the time code, and the "+++" escape with its guard times. Pure
// logic over monotonic seconds; bytes leave through the emit callback.
#pragma once

#include <array>
#include <cstdint>
#include <functional>
#include <random>
#include <string>

namespace modem {

// What the far end of a call does.
enum class Scenario {
    kAnswer,           // the time service answers
    kBusy,             // the line is busy
    kNoDialTone,       // no dial tone, in the Hayes spelling "NO DIALTONE"
    kNoDialToneSpaced, // no dial tone, spelled "NO DIAL TONE"
    kNoCarrier,        // nobody answers
    kSilent,           // the modem never answers anything
    kDrop,             // the carrier is lost after the first time-code line
    kNoise,            // line noise between the time-code lines
    kMute,             // answers, then sends nothing at all
};

struct ModemOptions {
    Scenario scenario = Scenario::kAnswer;
    double connect_delay = 1.5;    // seconds from the dial command to its result
    double utc_minus_monotonic = 0; // the service's UTC (seconds since 1970) less the monotonic clock
    uint32_t noise_seed = 1;
};

class HayesModem {
public:
    // bytes leave no earlier than not_before (monotonic seconds); marker is
    // true for the on-time marker itself.
    using Emit = std::function<void(const std::string& bytes, double not_before, bool marker)>;

    HayesModem(const ModemOptions& options, Emit emit);

    // A byte from the computer at monotonic time now.
    void Receive(char byte, double now);
    // Acts on whatever has fallen due by now.
    void Advance(double now);
    // When Advance next has something to do; infinity when nothing waits.
    double NextEvent() const;

private:
    enum class Mode { kCommand, kDialling, kOnline };

    void Reset();
    void Execute(const std::string& line, double now);
    void Result(int code, double now);
    void Dial(double now);
    void Connect(double now);
    void StartService(double now);
    void ServiceStep(double now);
    std::string LineEnd() const;
    double Guard() const { return registers_[12] / 50.0; }
    double MonotonicOf(int64_t utc_second) const { return static_cast<double>(utc_second) - options_.utc_minus_monotonic; }

    ModemOptions options_;
    Emit emit_;
    std::mt19937 noise_;

    // Settings that Z and &F restore.
    bool echo_ = true;
    bool verbose_ = true;
    bool quiet_ = false;
    int extended_results_ = 4;  // X0 to X4
    std::array<int, 40> registers_{};

    Mode mode_ = Mode::kCommand;
    std::string line_;            // command line being typed
    bool call_up_ = false;        // a call is up (online, or in command mode after "+++")
    double connect_at_ = 0;
    // Time service.
    int64_t next_second_ = 0;     // the UTC second that the next line announces
    bool line_sent_ = false;
    int lines_sent_ = 0;
    // Escape sequence.
    double last_received_ = 0;
    double last_plus_ = 0;
    int pluses_ = 0;
};

}  // namespace modem

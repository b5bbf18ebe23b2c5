// The telephone call between the emulator's modem and the time service: how
// the service's bytes reach the wire to the computer and the computer's
// bytes reach the service. Two kinds: bytes that arrive one character time
// and the line delay after they leave (byte_call_line.h), and a real
// modulated line, two V.22 modems of libspandsp on an audio circuit
// (v22_line.h), where the library is there.
#pragma once

#include <functional>
#include <limits>
#include <memory>
#include <optional>
#include <string>

#include "line.h"

namespace modem {

enum class LineKind { kBytes, kV22 };

struct CallLineOptions {
    LineKind kind = LineKind::kBytes;
    double character_time = 10.0 / 1200.0;  // seconds of a character on the phone line; 0: bytes arrive as they leave
    double line_delay = 0;                  // seconds each way: the phone line (the byte line: the modem pair's too)
    // The modulated line's circuit: decibels of signal over white noise in the whole 0-4 kHz band (none: no
    // noise), and the 300-3400 Hz band of a telephone channel.
    std::optional<double> snr;
    bool band_filter = false;
    uint64_t seed = 1;  // of the noise
};

class CallLine {
public:
    // A byte from the computer as it reaches the service, at monotonic second at.
    using ToService = std::function<void(char byte, double at)>;
    // A line for the emulator's log.
    using Note = std::function<void(double at, const std::string& text)>;

    virtual ~CallLine() = default;

    // The far end answers at monotonic second now: its modem's carrier and the training begin.
    virtual void Answer(double now) = 0;
    // Both modems have trained: data passes.
    virtual bool Trained() const = 0;
    // When the calling modem lost the far end's carrier once trained; infinity while it has it.
    virtual double CarrierLostAt() const = 0;
    // Bytes from the service that begin to leave at monotonic second send_at; marker: what an on-time byte stands for.
    virtual void FromService(const std::string& bytes, double send_at, const std::string& marker) = 0;
    // A byte the computer wrote at monotonic second now.
    virtual void FromComputer(char byte, double now) = 0;
    // The far end hangs up at monotonic second at: its carrier stops.
    virtual void FarEndHangsUp(double at) = 0;
    // The emulator's modem hangs up at now: whatever was on its way is lost.
    virtual void HangUp(double now) = 0;
    // Carries everything due by now: the service's bytes to the wire, the computer's to the service.
    virtual void Advance(double now) = 0;
    // When Advance next has something to do; infinity when nothing waits.
    virtual double NextEvent() const = 0;
};

constexpr double kNever = std::numeric_limits<double>::infinity();

// The call line of options' kind, onto the wire to_computer and into to_service.
std::unique_ptr<CallLine> MakeCallLine(const CallLineOptions& options, Line& to_computer, CallLine::ToService to_service,
                                       CallLine::Note note);

}  // namespace modem

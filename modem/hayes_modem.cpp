// The modem's command interpreter, call states and time service.
#include "hayes_modem.h"

#include <cctype>
#include <cmath>
#include <cstdio>
#include <limits>

#include "time_code.h"

namespace modem {
namespace {

// Result codes: numeric value and verbose text.
enum Code { kOk = 0, kConnect = 1, kNoCarrierCode = 3, kError = 4, kConnect1200 = 5, kNoDialToneCode = 6, kBusyCode = 7 };

constexpr double kLineLead = 0.5;  // the line goes out this long before the second it announces
constexpr size_t kLongestCommand = 255;
constexpr double kInfinity = std::numeric_limits<double>::infinity();

}  // namespace

HayesModem::HayesModem(const ModemOptions& options, Emit emit)
    : options_(options), emit_(std::move(emit)), noise_(options.noise_seed) {
    Reset();
}

void HayesModem::Reset() {
    echo_ = true;
    verbose_ = true;
    quiet_ = false;
    extended_results_ = 4;
    registers_.fill(0);
    registers_[2] = '+';   // escape character
    registers_[3] = '\r';  // command line end
    registers_[4] = '\n';  // line feed of verbose results
    registers_[5] = '\b';  // backspace
    registers_[6] = 2;     // seconds to wait for dial tone
    registers_[7] = 50;    // seconds to wait for carrier
    registers_[12] = 50;   // escape guard time, fiftieths of a second
}

std::string HayesModem::LineEnd() const {
    return std::string(1, static_cast<char>(registers_[3])) + static_cast<char>(registers_[4]);
}

void HayesModem::Result(int code, double now) {
    if (quiet_) return;
    if (!verbose_) {
        emit_(std::to_string(code) + static_cast<char>(registers_[3]), now, false);
        return;
    }
    const char* text = "OK";
    switch (code) {
        case kConnect: text = "CONNECT"; break;
        case kNoCarrierCode: text = "NO CARRIER"; break;
        case kError: text = "ERROR"; break;
        case kConnect1200: text = "CONNECT 1200"; break;
        case kNoDialToneCode: text = options_.scenario == Scenario::kNoDialToneSpaced ? "NO DIAL TONE" : "NO DIALTONE"; break;
        case kBusyCode: text = "BUSY"; break;
        default: break;
    }
    emit_(LineEnd() + text + LineEnd(), now, false);
}

void HayesModem::Receive(char byte, double now) {
    if (options_.scenario == Scenario::kSilent) return;
    const double quiet_before = now - last_received_;
    last_received_ = now;
    switch (mode_) {
        case Mode::kDialling:
            // Any byte from the computer abandons the call attempt.
            mode_ = Mode::kCommand;
            Result(kNoCarrierCode, now);
            return;
        case Mode::kOnline:
            if (byte == registers_[2]) {
                const bool starts = pluses_ == 0 && quiet_before >= Guard();
                const bool continues = pluses_ > 0 && pluses_ < 3 && quiet_before <= Guard();
                pluses_ = starts || continues ? pluses_ + 1 : 0;
                last_plus_ = now;
            } else {
                pluses_ = 0;  // data for the far end, which the time service ignores
            }
            return;
        case Mode::kCommand:
            if (echo_) emit_(std::string(1, byte), now, false);
            if (byte == registers_[3]) {
                const std::string line = line_;
                line_.clear();
                Execute(line, now);
            } else if (byte == registers_[5]) {
                if (!line_.empty()) line_.pop_back();
            } else if (line_.size() <= kLongestCommand) {
                line_ += byte;
            }
            return;
    }
}

void HayesModem::Execute(const std::string& line, double now) {
    // A command line begins with AT; whatever stands before it is ignored, and so is a line without it.
    size_t i = 0;
    while (i + 1 < line.size() && !(std::toupper(line[i]) == 'A' && std::toupper(line[i + 1]) == 'T')) ++i;
    if (i + 1 >= line.size()) return;
    if (line.size() > kLongestCommand) return Result(kError, now);
    i += 2;
    auto number = [&](int fallback) {
        if (i >= line.size() || !std::isdigit(static_cast<unsigned char>(line[i]))) return fallback;
        int value = 0;
        while (i < line.size() && std::isdigit(static_cast<unsigned char>(line[i])) && value < 1000) {
            value = value * 10 + (line[i++] - '0');
        }
        return value;
    };
    std::string answers;  // register values to show before the final result
    while (i < line.size()) {
        const char command = static_cast<char>(std::toupper(static_cast<unsigned char>(line[i++])));
        switch (command) {
            case ' ': break;
            case 'Z': Reset(); i = line.size(); break;
            case 'E': echo_ = number(0) != 0; break;
            case 'V': verbose_ = number(0) != 0; break;
            case 'Q': quiet_ = number(0) != 0; break;
            case 'X': {
                const int level = number(0);
                if (level > 4) return Result(kError, now);
                extended_results_ = level;
                break;
            }
            case 'M': case 'L': if (number(0) > 3) return Result(kError, now); break;
            case 'I': number(0); answers += LineEnd() + "VE-REVO MODEM EMULATOR 1.1"; break;
            case 'H':
                number(0);
                call_up_ = false;
                break;
            case 'O':
                number(0);
                if (!call_up_) return Result(kError, now);
                Connect(now);
                return;
            case 'S': {
                const int reg = number(-1);
                if (reg < 0 || reg >= static_cast<int>(registers_.size()) || i >= line.size()) return Result(kError, now);
                if (line[i] == '?') {
                    ++i;
                    char text[8];
                    std::snprintf(text, sizeof text, "%03d", registers_[static_cast<size_t>(reg)]);
                    answers += LineEnd() + text;
                } else if (line[i] == '=') {
                    ++i;
                    const int value = number(-1);
                    if (value < 0 || value > 255) return Result(kError, now);
                    registers_[static_cast<size_t>(reg)] = value;
                } else {
                    return Result(kError, now);
                }
                break;
            }
            case '&': {
                if (i >= line.size()) return Result(kError, now);
                const char option = static_cast<char>(std::toupper(static_cast<unsigned char>(line[i++])));
                number(0);
                if (option == 'F') Reset();
                break;
            }
            case 'D':
                // The rest of the line is the number: digits, dashes, T or P and the other dial modifiers.
                if (call_up_) return Result(kError, now);
                Dial(now);
                return;
            case 'A':
                return Result(kNoCarrierCode, now);
            default:
                return Result(kError, now);
        }
    }
    if (!answers.empty() && !quiet_) emit_(answers + LineEnd(), now, false);
    Result(kOk, now);
}

void HayesModem::Dial(double now) {
    mode_ = Mode::kDialling;
    connect_at_ = now + options_.connect_delay;
}

void HayesModem::Connect(double now) {
    mode_ = Mode::kOnline;
    call_up_ = true;
    last_received_ = now;
    pluses_ = 0;
    Result(extended_results_ == 0 ? kConnect : kConnect1200, now);
    StartService(now);
}

void HayesModem::StartService(double now) {
    // The first line announces a second at least kLineLead ahead.
    next_second_ = static_cast<int64_t>(std::floor(now + options_.utc_minus_monotonic + kLineLead)) + 1;
    line_sent_ = false;
}

void HayesModem::ServiceStep(double now) {
    if (options_.scenario == Scenario::kMute) return;
    const double marker_at = MonotonicOf(next_second_);
    if (!line_sent_ && now >= marker_at - kLineLead) {
        emit_(TimeCodeLine(next_second_) + "\r\n", marker_at - kLineLead, false);
        line_sent_ = true;
        ++lines_sent_;
    }
    if (options_.scenario == Scenario::kDrop && line_sent_ && now >= marker_at - kLineLead / 2) {
        // The carrier goes before the marker of the first line: the call is over.
        mode_ = Mode::kCommand;
        call_up_ = false;
        Result(kNoCarrierCode, now);
        return;
    }
    if (line_sent_ && now >= marker_at) {
        emit_("*", marker_at, true);
        emit_("\r\n", marker_at, false);
        if (options_.scenario == Scenario::kNoise) {
            // Noise bytes between the lines: anything but the marker and the letters of "UTC".
            std::string noise;
            std::uniform_int_distribution<int> length(3, 12), value(1, 255);
            for (int n = length(noise_); n > 0; --n) {
                char c;
                do c = static_cast<char>(value(noise_)); while (c == '*' || c == 'U' || c == 'T' || c == 'C');
                noise += c;
            }
            emit_(noise, marker_at + 0.05, false);
        }
        ++next_second_;
        line_sent_ = false;
    }
}

void HayesModem::Advance(double now) {
    if (mode_ == Mode::kDialling && now >= connect_at_) {
        mode_ = Mode::kCommand;
        const int x = extended_results_;
        switch (options_.scenario) {
            case Scenario::kBusy: Result(x >= 3 ? kBusyCode : kNoCarrierCode, now); break;
            case Scenario::kNoDialTone:
            case Scenario::kNoDialToneSpaced: Result(x == 2 || x == 4 ? kNoDialToneCode : kNoCarrierCode, now); break;
            case Scenario::kNoCarrier: Result(kNoCarrierCode, now); break;
            default: Connect(now); break;
        }
    }
    if (mode_ == Mode::kOnline && pluses_ == 3 && now - last_plus_ >= Guard() && now - last_received_ >= Guard()) {
        // Guard time after the escape: back to command mode, the call still up.
        mode_ = Mode::kCommand;
        pluses_ = 0;
        Result(kOk, now);
    }
    if (mode_ == Mode::kOnline) ServiceStep(now);
}

double HayesModem::NextEvent() const {
    double next = kInfinity;
    if (mode_ == Mode::kDialling) next = connect_at_;
    if (mode_ == Mode::kOnline && options_.scenario != Scenario::kMute) {
        const double marker_at = MonotonicOf(next_second_);
        if (!line_sent_) {
            next = marker_at - kLineLead;
        } else if (options_.scenario == Scenario::kDrop) {
            next = marker_at - kLineLead / 2;
        } else {
            next = marker_at;
        }
    }
    if (mode_ == Mode::kOnline && pluses_ == 3) next = std::min(next, std::max(last_plus_, last_received_) + Guard());
    return next;
}

}  // namespace modem

// The modem's command interpreter, call states and DTR.
#include "hayes_modem.h"

#include <algorithm>
#include <cctype>
#include <cstdio>
#include <limits>

namespace modem {
namespace {

// Result codes: numeric value and verbose text.
enum Code { kOk = 0, kConnect = 1, kNoCarrierCode = 3, kError = 4, kConnect1200 = 5, kNoDialToneCode = 6, kBusyCode = 7 };

constexpr size_t kLongestCommand = 255;
constexpr double kInfinity = std::numeric_limits<double>::infinity();

// The settings of a 2400 bit/s Hayes-compatible modem that a command line can
// set, with their factory values and largest arguments. Apart from E, Q, V, X
// and &D, the emulator accepts and shows them but behaves the same whatever they are.
struct SettingRange {
    const char* name;
    int factory;
    int largest;
};
constexpr SettingRange kSettings[] = {
    {"B", 1, 1},   {"C", 1, 1},   {"E", 1, 1},   {"L", 1, 3},   {"M", 1, 3},   {"Q", 0, 1},   {"V", 1, 1},
    {"W", 0, 2},   {"X", 4, 4},   {"Y", 0, 1},   {"&C", 1, 1},  {"&D", 2, 3},  {"&G", 0, 2},  {"&J", 0, 1},
    {"&K", 3, 6},  {"&L", 0, 1},  {"&M", 0, 3},  {"&P", 0, 1},  {"&Q", 5, 6},  {"&R", 0, 1},  {"&S", 0, 1},
    {"&X", 0, 2},  {"&Y", 0, 1},  {"\\J", 0, 1}, {"\\N", 3, 7}, {"\\Q", 3, 3}, {"\\V", 0, 1}, {"%C", 1, 3},
    {"%E", 0, 2},
};

// Commands that act rather than set, with their largest arguments. &W stores
// the profile and &T runs a line test: neither is modelled (Z restores the
// factory settings, as &F does).
struct ActionRange {
    const char* name;
    int largest;
};
constexpr ActionRange kActions[] = {
    {"A", 0}, {"H", 1}, {"I", 7}, {"O", 1}, {"P", 0}, {"T", 0}, {"Z", 1}, {"&F", 0}, {"&T", 8}, {"&V", 1}, {"&W", 1},
};

const SettingRange* FindSetting(const std::string& name) {
    for (const SettingRange& s : kSettings) {
        if (name == s.name) return &s;
    }
    return nullptr;
}

const ActionRange* FindAction(const std::string& name) {
    for (const ActionRange& a : kActions) {
        if (name == a.name) return &a;
    }
    return nullptr;
}

char Upper(char c) { return static_cast<char>(std::toupper(static_cast<unsigned char>(c))); }

}  // namespace

HayesModem::HayesModem(const ModemOptions& options, Emit emit, Note note)
    : options_(options),
      emit_(std::move(emit)),
      note_(note ? std::move(note) : [](double, const std::string&) {}),
      clock_(options.utc_minus_monotonic, options.leap, options.leap_month_of),
      line_(options.character_time, options.line_delay),
      service_({options.service, options.loopback, options.scenario == Scenario::kNoise, options.character_time,
                options.impairments},
               clock_,
               options.noise_seed,
               [this](const std::string& bytes, double at, const std::string& marker) { line_.Send(bytes, at, true, marker); },
               [this](double at, const std::string& text) { note_(at, text); }) {
    Reset();
}

void HayesModem::Reset() {
    settings_.clear();
    for (const SettingRange& s : kSettings) settings_[s.name] = s.factory;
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

std::string HayesModem::Profile() const {
    std::string profile = LineEnd() + "ACTIVE PROFILE:" + LineEnd();
    for (const SettingRange& s : kSettings) profile += std::string(s.name) + std::to_string(Setting(s.name)) + " ";
    profile.pop_back();
    profile += LineEnd();
    for (int reg : {0, 2, 3, 4, 5, 6, 7, 12}) {
        char text[16];
        std::snprintf(text, sizeof text, "S%02d:%03d ", reg, registers_[static_cast<size_t>(reg)]);
        profile += text;
    }
    profile.pop_back();
    return profile;
}

void HayesModem::Result(int code, double now) {
    if (Setting("Q") != 0) return;
    if (Setting("V") == 0) {
        Say(std::to_string(code) + static_cast<char>(registers_[3]), now);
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
    Say(LineEnd() + text + LineEnd(), now);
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
        case Mode::kOnline: {
            if (byte == registers_[2]) {
                const bool starts = pluses_ == 0 && quiet_before >= Guard();
                const bool continues = pluses_ > 0 && pluses_ < 3 && quiet_before <= Guard();
                pluses_ = starts || continues ? pluses_ + 1 : 0;
                last_plus_ = now;
            } else {
                pluses_ = 0;
            }
            // Data for the far end: its last bit arrives there a character and the line delay later.
            const double arrives = std::max(now + options_.character_time + options_.line_delay,
                                            uplink_free_ + options_.character_time);
            uplink_free_ = arrives;
            uplink_.emplace_back(arrives, byte);
            return;
        }
        case Mode::kCommand:
            if (Setting("E") != 0) Say(std::string(1, byte), now);
            if (byte == registers_[3]) {
                const std::string line = typed_;
                typed_.clear();
                Execute(line, now);
            } else if (byte == registers_[5]) {
                if (!typed_.empty()) typed_.pop_back();
            } else if (typed_.size() <= kLongestCommand) {
                typed_ += byte;
            }
            return;
    }
}

void HayesModem::Execute(const std::string& line, double now) {
    // A command line begins with AT; whatever stands before it is ignored, and so is a line without it.
    size_t i = 0;
    while (i + 1 < line.size() && !(Upper(line[i]) == 'A' && Upper(line[i + 1]) == 'T')) ++i;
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
    std::string answers;  // register values and the profile, shown before the final result
    while (i < line.size()) {
        const char first = Upper(line[i++]);
        if (first == ' ') continue;
        if (first == 'D') {
            // The rest of the line is the number: digits, dashes, T or P and the other dial modifiers.
            if (call_up_) return Result(kError, now);
            mode_ = Mode::kDialling;
            connect_at_ = now + options_.connect_delay;
            return;
        }
        if (first == 'S') {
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
            continue;
        }
        std::string name(1, first);
        if (first == '&' || first == '\\' || first == '%') {
            if (i >= line.size()) return Result(kError, now);
            name += Upper(line[i++]);
        }
        const int value = number(0);
        if (const SettingRange* setting = FindSetting(name)) {
            if (value > setting->largest) return Result(kError, now);
            settings_[name] = value;
            continue;
        }
        const ActionRange* action = FindAction(name);
        if (action == nullptr || value > action->largest) return Result(kError, now);
        if (name == "Z") {
            Reset();
            break;  // Z ends the command line
        } else if (name == "&F") {
            Reset();
        } else if (name == "H") {
            HangUp();
        } else if (name == "O") {
            if (!call_up_) return Result(kError, now);
            Connect(now);
            return;
        } else if (name == "I") {
            answers += LineEnd() + "VE-REVO MODEM EMULATOR 1.1";
        } else if (name == "A") {
            return Result(kNoCarrierCode, now);
        } else if (name == "&V") {
            answers += Profile();
        }
    }
    if (!answers.empty() && Setting("Q") == 0) Say(answers + LineEnd(), now);
    Result(kOk, now);
}

void HayesModem::Connect(double now) {
    const bool new_call = !call_up_;
    mode_ = Mode::kOnline;
    call_up_ = true;
    last_received_ = now;
    pluses_ = 0;
    Result(Setting("X") == 0 ? kConnect : kConnect1200, now);
    if (options_.scenario != Scenario::kMute) service_.Start(now, new_call);
}

void HayesModem::HangUp() {
    mode_ = Mode::kCommand;
    call_up_ = false;
    pluses_ = 0;
    uplink_.clear();
}

double HayesModem::CarrierLossAt() const {
    // The carrier goes half-way between the first line and its marker.
    if (options_.scenario != Scenario::kDrop || service_.LinesSent() == 0) return kInfinity;
    return (service_.LineSendAt() + service_.MarkerSendAt()) / 2;
}

void HayesModem::ServiceStep(double now) {
    if (options_.scenario == Scenario::kMute) return;
    while (mode_ == Mode::kOnline) {
        const double loss = CarrierLossAt(), next = service_.NextEvent();
        if (loss <= now && loss <= next) {
            HangUp();
            Result(kNoCarrierCode, loss);
            return;
        }
        if (next > now) return;
        service_.Advance(now);
    }
}

void HayesModem::PortClosed(double now) {
    line_.Close();
    typed_.clear();
    const int dtr = Setting("&D");
    if (dtr == 0) {
        note_(now, "dtr off ignored (&D0)");
        return;
    }
    if (mode_ == Mode::kDialling || (dtr >= 2 && call_up_)) {
        HangUp();
        note_(now, "dtr off: hung up (&D" + std::to_string(dtr) + ")");
    } else if (mode_ == Mode::kOnline) {
        mode_ = Mode::kCommand;  // &D1: command mode, the call still up
        note_(now, "dtr off: command mode (&D1)");
    }
    if (dtr == 3) Reset();
}

void HayesModem::PortOpened(double) { line_.Open(); }

void HayesModem::Advance(double now) {
    if (mode_ == Mode::kDialling && now >= connect_at_) {
        mode_ = Mode::kCommand;
        const int x = Setting("X");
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
    while (!uplink_.empty() && uplink_.front().first <= now) {
        service_.Receive(uplink_.front().second, uplink_.front().first);
        uplink_.pop_front();
    }
    if (mode_ == Mode::kOnline) ServiceStep(now);
    line_.Deliver(now, emit_);
}

double HayesModem::NextEvent() const {
    double next = line_.NextArrival();
    if (mode_ == Mode::kDialling) next = std::min(next, connect_at_);
    if (mode_ == Mode::kOnline && options_.scenario != Scenario::kMute) {
        next = std::min({next, service_.NextEvent(), CarrierLossAt()});
    }
    if (mode_ == Mode::kOnline && pluses_ == 3) next = std::min(next, std::max(last_plus_, last_received_) + Guard());
    if (!uplink_.empty()) next = std::min(next, uplink_.front().first);
    return next;
}

}  // namespace modem

// The modem's commands as tables and what each does, its call states and DTR.
#include "hayes_modem.h"

#include <algorithm>
#include <cstdio>
#include <limits>
#include <optional>
#include <vector>

namespace modem {
namespace {

// Result codes by their numeric value; Result gives their verbose texts.
enum ResultCode {
    kOk = 0, kConnect = 1, kNoCarrierCode = 3, kError = 4, kConnect1200 = 5, kNoDialToneCode = 6, kBusyCode = 7
};

constexpr int kLargestRegisterValue = 255;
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

const SettingRange* FindSetting(const std::string& name) {
    for (const SettingRange& setting : kSettings) {
        if (name == setting.name) return &setting;
    }
    return nullptr;
}

}  // namespace

HayesModem::HayesModem(const ModemOptions& options, Emit emit, Note note)
    : options_(options),
      emit_(std::move(emit)),
      note_(note ? std::move(note) : [](double, const std::string&) {}),
      clock_(options.utc_minus_monotonic, options.leap, options.leap_month_of),
      line_(options.character_time, options.line_delay),
      call_line_(MakeCallLine({options.line, options.character_time, options.line_delay, options.snr,
                               options.band_filter, options.impairments.seed},
                              line_, [this](char byte, double at) { service_.Receive(byte, at); },
                              [this](double at, const std::string& text) { note_(at, text); })),
      service_(*options.service,
               {options.loopback, options.scenario == Scenario::kNoise, options.character_time, options.impairments},
               clock_,
               options.noise_seed,
               [this](const std::string& bytes, double at, const std::string& marker) {
                   call_line_->FromService(bytes, at, marker);
               },
               [this](double at, const std::string& text) { note_(at, text); }) {
    Reset();
}

void HayesModem::Reset() {
    settings_.clear();
    for (const SettingRange& setting : kSettings) settings_[setting.name] = setting.factory;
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
    for (const SettingRange& setting : kSettings) {
        profile += std::string(setting.name) + std::to_string(Setting(setting.name)) + " ";
    }
    profile.pop_back();
    profile += LineEnd();
    for (int number : {0, 2, 3, 4, 5, 6, 7, 12}) {
        char text[16];
        std::snprintf(text, sizeof text, "S%02d:%03d ", number, registers_[static_cast<size_t>(number)]);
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
        case Mode::kTraining:
            // Any byte from the computer abandons the call attempt.
            HangUp(now);
            Result(kNoCarrierCode, now);
            return;
        case Mode::kOnline: {
            if (byte == registers_[2]) {
                const bool starts = pluses_ == 0 && quiet_before >= GuardTime();
                const bool continues = pluses_ > 0 && pluses_ < 3 && quiet_before <= GuardTime();
                pluses_ = starts || continues ? pluses_ + 1 : 0;
                last_plus_ = now;
            } else {
                pluses_ = 0;
            }
            call_line_->FromComputer(byte, now);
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
            } else if (typed_.size() <= kLongestCommandLine) {
                typed_ += byte;
            }
            return;
    }
}

// A command that acts rather than sets: its largest argument and what it
// does (nothing for those the modem takes and does not model: P and T,
// pulse or tone dialling by default; &W, store the profile, since Z restores
// the factory settings as &F does; &T, a line test).
struct HayesModem::ActionRow {
    const char* name;
    int largest;
    AfterCommand (*act)(HayesModem& modem, double now, std::string& answers);
};

const HayesModem::ActionRow* HayesModem::FindAction(const std::string& name) {
    using Answers = std::string;
    static constexpr ActionRow kActions[] = {
        // Answering finds no carrier: nobody is calling in.
        {"A", 0, [](HayesModem& modem, double now, Answers&) { return modem.FinalResult(kNoCarrierCode, now); }},
        {"D", 0, [](HayesModem& modem, double now, Answers&) { return modem.Dial(now); }},
        {"H", 1,
         [](HayesModem& modem, double now, Answers&) {
             // Some modems refuse to hang up a call that has already gone.
             if (modem.options_.hang_up_error && !modem.call_up_) return modem.FinalResult(kError, now);
             modem.HangUp(now);
             return AfterCommand::kNextCommand;
         }},
        {"I", 7,
         [](HayesModem& modem, double, Answers& answers) {
             answers += modem.Identity();
             return AfterCommand::kNextCommand;
         }},
        {"O", 1, [](HayesModem& modem, double now, Answers&) { return modem.ReturnOnline(now); }},
        {"P", 0, nullptr},
        {"T", 0, nullptr},
        {"Z", 1, [](HayesModem& modem, double, Answers&) { modem.Reset(); return AfterCommand::kEndOfLine; }},
        {"&F", 0, [](HayesModem& modem, double, Answers&) { modem.Reset(); return AfterCommand::kNextCommand; }},
        {"&T", 8, nullptr},
        {"&V", 1,
         [](HayesModem& modem, double, Answers& answers) {
             answers += modem.Profile();
             return AfterCommand::kNextCommand;
         }},
        {"&W", 1, nullptr},
    };
    for (const ActionRow& action : kActions) {
        if (name == action.name) return &action;
    }
    return nullptr;
}

void HayesModem::Execute(const std::string& line, double now) {
    const std::optional<std::vector<HayesCommand>> commands = SplitCommandLine(line);
    if (!commands) return;
    std::string answers;  // register values and the profile, shown before the final result
    for (const HayesCommand& command : *commands) {
        const AfterCommand after = Perform(command, now, answers);
        if (after == AfterCommand::kResultGiven) return;
        if (after == AfterCommand::kEndOfLine) break;
    }
    if (!answers.empty() && Setting("Q") == 0) Say(answers + LineEnd(), now);
    Result(kOk, now);
}

HayesModem::AfterCommand HayesModem::Perform(const HayesCommand& command, double now, std::string& answers) {
    switch (command.form) {
        case HayesCommand::Form::kMalformed: return FinalResult(kError, now);
        case HayesCommand::Form::kRegisterQuery: {
            if (command.number >= static_cast<int>(registers_.size())) return FinalResult(kError, now);
            char text[8];
            std::snprintf(text, sizeof text, "%03d", registers_[static_cast<size_t>(command.number)]);
            answers += LineEnd() + text;
            return AfterCommand::kNextCommand;
        }
        case HayesCommand::Form::kRegisterSet:
            if (command.number >= static_cast<int>(registers_.size()) || command.argument > kLargestRegisterValue) {
                return FinalResult(kError, now);
            }
            registers_[static_cast<size_t>(command.number)] = command.argument;
            return AfterCommand::kNextCommand;
        case HayesCommand::Form::kCommand: break;
    }
    if (const SettingRange* setting = FindSetting(command.name)) {
        if (command.argument > setting->largest) return FinalResult(kError, now);
        settings_[command.name] = command.argument;
        return AfterCommand::kNextCommand;
    }
    const ActionRow* action = FindAction(command.name);
    if (action == nullptr || command.argument > action->largest) return FinalResult(kError, now);
    return action->act == nullptr ? AfterCommand::kNextCommand : action->act(*this, now, answers);
}

HayesModem::AfterCommand HayesModem::FinalResult(int code, double now) {
    Result(code, now);
    return AfterCommand::kResultGiven;
}

HayesModem::AfterCommand HayesModem::Dial(double now) {
    if (call_up_) return FinalResult(kError, now);
    mode_ = Mode::kDialling;
    dialled_at_ = now;
    connect_at_ = now + options_.connect_delay;
    return AfterCommand::kResultGiven;  // when the far end has answered, or not
}

HayesModem::AfterCommand HayesModem::ReturnOnline(double now) {
    if (!call_up_) return FinalResult(kError, now);
    Connect(now);
    return AfterCommand::kResultGiven;
}

std::string HayesModem::Identity() const { return LineEnd() + "VE-REVO MODEM EMULATOR 1.1"; }

void HayesModem::Answer(double at) {
    call_line_->Answer(at);
    mode_ = Mode::kTraining;
}

void HayesModem::Connect(double now) {
    const bool new_call = !call_up_;
    if (new_call) far_end_gone_ = false;
    mode_ = Mode::kOnline;
    call_up_ = true;
    last_received_ = now;
    pluses_ = 0;
    Result(Setting("X") == 0 ? kConnect : kConnect1200, now);
    if (options_.scenario != Scenario::kMute) service_.Start(now, new_call);
}

void HayesModem::HangUp(double now) {
    mode_ = Mode::kCommand;
    call_up_ = false;
    pluses_ = 0;
    call_line_->HangUp(now);
}

double HayesModem::CarrierLossAt() const {
    // The carrier goes half-way between the first line and its marker.
    if (options_.scenario != Scenario::kDrop || far_end_gone_ || service_.LinesSent() == 0) return kInfinity;
    return (service_.LineSendAt() + service_.MarkerSendAt()) / 2;
}

void HayesModem::RunService(double now) {
    if (options_.scenario == Scenario::kMute) return;
    while (mode_ == Mode::kOnline && !far_end_gone_) {
        const double loss = CarrierLossAt(), next = service_.NextEvent();
        if (loss <= now && loss <= next) {
            // The far end hangs up; the modem gives NO CARRIER once it has lost the carrier.
            far_end_gone_ = true;
            call_line_->FarEndHangsUp(loss);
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
    if (mode_ == Mode::kDialling || mode_ == Mode::kTraining || (dtr >= 2 && call_up_)) {
        HangUp(now);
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
        const int result_set = Setting("X");  // which result codes the modem gives
        switch (options_.scenario) {
            case Scenario::kBusy: Result(result_set >= 3 ? kBusyCode : kNoCarrierCode, now); break;
            case Scenario::kNoDialTone:
            case Scenario::kNoDialToneSpaced:
                Result(result_set == 2 || result_set == 4 ? kNoDialToneCode : kNoCarrierCode, now);
                break;
            case Scenario::kNoCarrier: Result(kNoCarrierCode, now); break;
            default: Answer(connect_at_); break;
        }
    }
    const bool escaped = pluses_ == 3 && now - last_plus_ >= GuardTime() && now - last_received_ >= GuardTime();
    if (mode_ == Mode::kOnline && escaped) {
        // Guard time after the escape: back to command mode, the call still up.
        mode_ = Mode::kCommand;
        pluses_ = 0;
        Result(kOk, now);
    }
    // The service's bytes due by now are handed to the line before it carries what is due.
    if (mode_ == Mode::kOnline) RunService(now);
    call_line_->Advance(now);
    if (mode_ == Mode::kTraining) {
        if (call_line_->Trained()) {
            Connect(now);
        } else if (now >= dialled_at_ + registers_[7]) {
            HangUp(now);  // no carrier within S7 seconds of the dial command
            Result(kNoCarrierCode, now);
        }
    }
    const double carrier_lost = call_line_->CarrierLostAt();
    if (call_up_ && carrier_lost <= now) {
        HangUp(now);
        Result(kNoCarrierCode, carrier_lost);
    }
    line_.Deliver(now, emit_);
}

double HayesModem::NextEvent() const {
    double next = line_.NextArrival();
    if (mode_ == Mode::kDialling) next = std::min(next, connect_at_);
    if (mode_ == Mode::kTraining) next = std::min(next, dialled_at_ + registers_[7]);
    if (mode_ == Mode::kOnline && options_.scenario != Scenario::kMute && !far_end_gone_) {
        next = std::min({next, service_.NextEvent(), CarrierLossAt()});
    }
    if (mode_ == Mode::kOnline && pluses_ == 3) {
        next = std::min(next, std::max(last_plus_, last_received_) + GuardTime());
    }
    return std::min(next, call_line_->NextEvent());
}

}  // namespace modem

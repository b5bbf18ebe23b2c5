// Reading the settings string of a serial open.
#include <string>
#include <vector>

#include "portable/serial_settings.h"
#include "platform.h"

namespace platform {
namespace {

// The most digits a number of the settings has.
constexpr size_t kMostDigits = 5;

[[noreturn]] void Refuse(const std::string& text, const std::string& why) {
    throw Fault("Bad file name", "serial settings \"" + text + "\": " + why);
}

std::vector<std::string> Split(const std::string& text, char separator) {
    std::vector<std::string> parts{""};
    for (char c : text) {
        if (c == separator) {
            parts.emplace_back();
        } else {
            parts.back() += c;
        }
    }
    return parts;
}

// The four fields by their place: speed, parity, data bits, stop bits; an
// empty or missing one keeps its default.
void ReadLineFields(const std::string& text, const std::vector<std::string>& fields, SerialSettings& settings) {
    auto positional = [&](size_t index) { return index < fields.size() ? fields[index] : std::string(); };
    if (const std::string speed = positional(0); !speed.empty()) {
        settings.speed = DigitsValue(speed, kMostDigits);
        if (settings.speed <= 0) Refuse(text, "speed \"" + speed + "\"");
    }
    if (const std::string parity = positional(1); !parity.empty()) {
        if (parity != "N" && parity != "E" && parity != "O") Refuse(text, "parity \"" + parity + "\" (N, E or O)");
        settings.parity = parity[0];
    }
    if (const std::string data = positional(2); !data.empty()) {
        settings.data_bits = DigitsValue(data, kMostDigits);
        if (settings.data_bits < 5 || settings.data_bits > 8) Refuse(text, "data bits \"" + data + "\" (5 to 8)");
    }
    if (const std::string stop = positional(3); !stop.empty()) {
        settings.stop_bits = DigitsValue(stop, kMostDigits);
        if (settings.stop_bits != 1 && settings.stop_bits != 2) Refuse(text, "stop bits \"" + stop + "\" (1 or 2)");
    }
}

// The options after the four fields, each a key and a number: RBk, TBk, CSm, DSm.
void ReadOptions(const std::string& text, const std::vector<std::string>& fields, SerialSettings& settings) {
    for (size_t i = 4; i < fields.size(); ++i) {
        const std::string& option = fields[i];
        const std::string key = option.substr(0, 2);
        const int value = DigitsValue(option.substr(key.size()), kMostDigits);
        if (key == "RB" && value > 0) {
            settings.receive_buffer = value;
        } else if (key == "TB" && value > 0) {
            settings.transmit_buffer = value;
        } else if (key == "CS" && value >= 0) {
            settings.cts_wait_ms = value;
        } else if (key == "DS" && value >= 0) {
            settings.dsr_wait_ms = value;
        } else {
            Refuse(text, "option \"" + option + "\"");
        }
    }
}

}  // namespace

SerialSettings ParseSerialSettings(const std::string& text) {
    SerialSettings settings;
    const size_t colon = text.find(':');
    const std::string device = text.substr(0, colon);
    if (device.size() != 4 || device.compare(0, 3, "COM") != 0 || (device[3] != '1' && device[3] != '2')) {
        throw Fault("Bad file name", "serial device \"" + device + "\": only COM1 and COM2 exist");
    }
    settings.port = device[3] - '0';
    if (colon == std::string::npos) return settings;

    const std::vector<std::string> fields = Split(text.substr(colon + 1), ',');
    ReadLineFields(text, fields, settings);
    ReadOptions(text, fields, settings);
    // Waiting for a modem line before each byte is not something the line does.
    if (settings.cts_wait_ms != 0) Refuse(text, "a wait for Clear To Send (only CS0)");
    if (settings.dsr_wait_ms != 0) Refuse(text, "a wait for Data Set Ready (only DS0)");
    return settings;
}

}  // namespace platform

// What the serial line can honour of the settings it is opened with.
#include "portable/serial_settings.h"

#include <string>

namespace platform {
namespace {

[[noreturn]] void Refuse(const SerialSettings& settings, const std::string& why) {
    throw Fault(FaultKind::kBadSetting, "Bad file name", "serial settings \"" + SerialSettingsText(settings) + "\": " + why);
}

char ParityLetter(Parity parity) {
    switch (parity) {
        case Parity::kEven: return 'E';
        case Parity::kOdd: return 'O';
        case Parity::kNone: break;
    }
    return 'N';
}

}  // namespace

void CheckSerialSettings(const SerialSettings& settings) {
    if (settings.port != 1 && settings.port != 2) {
        throw Fault(FaultKind::kBadSetting, "Bad file name",
                    "serial device \"COM" + std::to_string(settings.port) + "\": only COM1 and COM2 exist");
    }
    if (settings.speed <= 0) Refuse(settings, "speed " + std::to_string(settings.speed));
    if (settings.data_bits < 5 || settings.data_bits > 8) Refuse(settings, "data bits (5 to 8)");
    if (settings.stop_bits != 1 && settings.stop_bits != 2) Refuse(settings, "stop bits (1 or 2)");
    if (settings.receive_buffer <= 0) Refuse(settings, "a receive buffer of no bytes");
    if (settings.transmit_buffer <= 0) Refuse(settings, "a transmit buffer of no bytes");
    // Waiting for a modem line before each byte is not something the line does.
    if (settings.cts_wait_ms != 0) Refuse(settings, "a wait for Clear To Send (only CS0)");
    if (settings.dsr_wait_ms != 0) Refuse(settings, "a wait for Data Set Ready (only DS0)");
}

std::string SerialSettingsText(const SerialSettings& settings) {
    return "COM" + std::to_string(settings.port) + ":" + std::to_string(settings.speed) + "," +
           ParityLetter(settings.parity) + "," + std::to_string(settings.data_bits) + "," +
           std::to_string(settings.stop_bits) + ",RB" + std::to_string(settings.receive_buffer) + ",TB" +
           std::to_string(settings.transmit_buffer) + ",CS" + std::to_string(settings.cts_wait_ms) + ",DS" +
           std::to_string(settings.dsr_wait_ms);
}

}  // namespace platform

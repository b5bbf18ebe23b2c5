// The serial port, the modem initialisation string and the pause length,
// read from KX.CNF in the directory that KXPATH names, or in the installed
// configuration's directory when KXPATH is not set.
#include "configuration.h"

#include "line_timing.h"
#include "platform.h"

namespace sequence {
namespace {

// The value after the two-letter key and its separator. An item of the key
// alone has no room for the separator: its value would be -1 characters long.
std::string ValueOf(const std::string& item) {
    if (item.size() < 3) throw platform::Fault(platform::FaultKind::kBadSetting, "Illegal function call", "item \"" + item + "\" has no value");
    return item.substr(3);
}

}  // namespace

platform::SerialSettings PortSettingsOf(const std::string& port_item) {
    constexpr int kDataBits = 8;
    constexpr int kStopBits = 1;
    static_assert(1 + kDataBits + kStopBits == kBitsPerCharacter, "a start bit, the data bits and the stop bit");
    constexpr int kBufferBytes = 128;
    const char digit = port_item.empty() ? '\0' : port_item.back();
    return {.port = digit >= '0' && digit <= '9' ? digit - '0' : 0,
            .speed = kPortRate,
            .parity = platform::Parity::kNone,
            .data_bits = kDataBits,
            .stop_bits = kStopBits,
            .receive_buffer = kBufferBytes,
            .transmit_buffer = kBufferBytes,
            .cts_wait_ms = 0,
            .dsr_wait_ms = 0};
}

void ConfigurationLookup(Settings& settings) {
    // Not upper-cased as DOS would: the platform matches names in any letter case, and a fault names the file
    // as the user wrote its directory.
    std::string path = platform::Environment("KXPATH") + "\\";
    if (path.size() == 1) {
        // The command line finds the configuration that the package installed, as the service does.
        const std::string installed = std::string(VEREVO_CONFIG_DIR) + "/";
        if (!platform::IsFile(installed + "KX.CNF")) {
            platform::PrintLine("KXPATH environment var not set");
            platform::End(1);
        }
        path = installed;
    }
    const int file = platform::OpenTextFile(path + "KX.CNF");
    settings.PortLine = platform::ReadItem(file);
    settings.PortSettings = PortSettingsOf(settings.PortLine);
    for (;;) {
        platform::Step();
        const std::string item = platform::ReadItem(file);
        const std::string key = item.substr(0, 2);
        if (key == "MI") {
            settings.ModemInit = ValueOf(item);
        } else if (key == "TL") {
            settings.PauseLength = static_cast<float>(platform::NumberValue(ValueOf(item)) / 1000.0);
            break;
        }
        if (platform::AtEndOfFile(file)) break;
    }
    platform::CloseFile(file);
}

}  // namespace sequence

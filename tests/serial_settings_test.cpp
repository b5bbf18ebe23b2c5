// The serial settings: what the line cannot honour is refused before any device is touched.
#include <gtest/gtest.h>

#include "platform.h"
#include "portable/serial_settings.h"
#include "pseudo_terminal_line.h"

namespace {

// The program's line, on COM2.
constexpr platform::SerialSettings kLine = [] {
    platform::SerialSettings line = testing_support::kPortSpec;
    line.port = 2;
    return line;
}();

TEST(SerialSettings, ReadsEveryFieldAndRefusesWhatTheLineCannotDo) {
    EXPECT_NO_THROW(platform::CheckSerialSettings(kLine));
    // The text lists port, speed, parity letter, data bits, stop bits, both buffer sizes and the
    // two waits, in that order; the odd line below shows that parity and both bit counts follow
    // their fields.
    EXPECT_EQ(platform::SerialSettingsText(kLine), "COM2:1200,N,8,1,RB128,TB128,CS0,DS0");
    platform::SerialSettings odd = kLine;
    odd.parity = platform::Parity::kOdd;
    odd.data_bits = 7;
    odd.stop_bits = 2;
    EXPECT_NO_THROW(platform::CheckSerialSettings(odd));
    EXPECT_EQ(platform::SerialSettingsText(odd), "COM2:1200,O,7,2,RB128,TB128,CS0,DS0");

    // Each entry but the last spoils one field of an accepted line, so a refusal can come from
    // that field alone. Data bits are tried on both sides, at 4 and 9. The last entry swaps in a
    // default-made struct, which shows that settings nobody filled in are refused too.
    const std::pair<const char*, void (*)(platform::SerialSettings&)> kRefused[] = {
        {"COM3", [](platform::SerialSettings& s) { s.port = 3; }},
        {"no port", [](platform::SerialSettings& s) { s.port = 0; }},
        {"CTS wait", [](platform::SerialSettings& s) { s.cts_wait_ms = 1000; }},
        {"DSR wait", [](platform::SerialSettings& s) { s.dsr_wait_ms = 1000; }},
        {"no speed", [](platform::SerialSettings& s) { s.speed = 0; }},
        {"9 data bits", [](platform::SerialSettings& s) { s.data_bits = 9; }},
        {"4 data bits", [](platform::SerialSettings& s) { s.data_bits = 4; }},
        {"3 stop bits", [](platform::SerialSettings& s) { s.stop_bits = 3; }},
        {"no receive buffer", [](platform::SerialSettings& s) { s.receive_buffer = 0; }},
        {"no transmit buffer", [](platform::SerialSettings& s) { s.transmit_buffer = 0; }},
        {"untouched", [](platform::SerialSettings& s) { s = platform::SerialSettings{}; }},
    };
    for (const auto& [name, change] : kRefused) {
        // A new copy for each entry keeps one change from carrying over and hiding a check that
        // the next entry is there to prove.
        platform::SerialSettings refused = kLine;
        change(refused);
        EXPECT_THROW(platform::CheckSerialSettings(refused), platform::Fault) << name;
    }
}

}  // namespace

// Arbitrary bytes from the serial peer during a whole call on the simulated
// machine. The first byte picks the zone digit and the season, the second the
// size of each read; the rest arrives after the dial command. Every run must
// end through one of the program's own end paths, and a clock that was set
// holds a valid time and date.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string>

#include "platform.h"
#include "run_state.h"
#include "simulated.h"

namespace sim = platform::simulated;

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    if (size < 2) return 0;
    const bool summer = (data[0] & 0x80) != 0;
    const std::string tz = std::string("Z") + static_cast<char>('0' + data[0] % 10);
    const size_t chunk = 1 + data[1] % 64;
    const std::string stream(reinterpret_cast<const char*>(data) + 2, size - 2);

    sim::Reset(summer ? "07-04-1993" : "01-15-1993", "12:00:00");
    sim::SetEnvironment("TZ", tz);
    sim::SetEnvironment("KXPATH", "C:\\KX");
    sim::AddFile("C:\\KX\\KX.CNF", "COM1\r\nMI ATZ|\r\nTL 0\r\n");
    sim::PeerReply("ATZ\r", "OK\r\n");
    double at = 2.0;  // after the dial command
    for (size_t i = 0; i < stream.size(); i += chunk, at += 0.01) sim::PeerSend(at, stream.substr(i, chunk));

    const int status = sequence::Main();
    if (status != 0) std::abort();
    for (const sim::ClockSetting& setting : sim::ClockSettings()) {
        if (setting.date.size() != 10 || setting.time.size() != 11) std::abort();
    }
    return 0;
}

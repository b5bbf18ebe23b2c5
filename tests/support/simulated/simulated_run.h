// Runs the whole program in-process on the simulated machine.
#pragma once

#include <string>

#include "expected_banner.h"
#include "platform.h"
#include "main_sequence.h"
#include "run_state.h"
#include "simulated.h"

namespace testing_support {

namespace sim = platform::simulated;

inline constexpr const char* kClear = "\x1b[H\x1b[2J";

struct RunResult {
    int status;
    std::string console;
};

inline RunResult RunProgram() {
    const int status = sequence::Main();
    return {status, sim::Console()};
}

// The console after the banner and the daylight-saving report.
inline std::string AfterReport(const std::string& console) {
    const size_t report = console.find("in effect.\n\n");
    return report == std::string::npos ? console : console.substr(report + 12);
}

// A machine with TZ, a KX.CNF in C:\KX and a modem on COM1 that answers the
// initialisation string with OK.
inline void Configure(const std::string& config = "COM1\r\nMI ATZ|\r\nTL 500\r\n", const std::string& tz = "EST5EDT") {
    sim::SetEnvironment("TZ", tz);
    sim::SetEnvironment("KXPATH", "c:\\kx");
    sim::AddFile("C:\\KX\\KX.CNF", config);
}

// The seconds of the "Call duration: N seconds." line, or -1 when there is
// none; the line must have exactly one blank on each side of the number.
inline double CallDuration(const std::string& console) {
    const std::string label = "\nCall duration: ";
    const size_t at = console.rfind(label);
    if (at == std::string::npos) return -1;
    const size_t end = console.find(" seconds.\n", at);
    if (end == std::string::npos || console[at + label.size()] == ' ') return -1;
    return std::stod(console.substr(at + label.size(), end - at - label.size()));
}

// The console without its last line, the call duration.
inline std::string BeforeDuration(const std::string& console) {
    const size_t at = console.rfind("Call duration: ");
    return at == std::string::npos ? console : console.substr(0, at);
}

inline void ModemAnswersOk() { sim::PeerReply("ATZ\r", "ATZ\r\r\nOK\r\n"); }

}  // namespace testing_support

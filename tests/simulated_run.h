// Runs the whole program in-process on the simulated machine.
#pragma once

#include <string>

#include "platform.h"
#include "run_state.h"
#include "simulated.h"

namespace testing_support {

namespace sim = platform::simulated;

inline constexpr const char* kClear = "\x1b[H\x1b[2J";
inline constexpr const char* kBanner = "VE-REVO 1.1 - sets the clock from the U.S. Naval Observatory by modem\n\n";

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

inline void ModemAnswersOk() { sim::PeerReply("ATZ\r", "ATZ\r\r\nOK\r\n"); }

}  // namespace testing_support

// Runs the whole program in-process on the simulated machine.
#pragma once

#include <algorithm>
#include <string>

#include "expected_banner.h"
#include "platform.h"
#include "main_sequence.h"
#include "run.h"
#include "simulated.h"

namespace testing_support {

namespace sim = platform::simulated;

inline constexpr const char* kClear = "\x1b[H\x1b[2J";

struct RunResult {
    int status;
    std::string console;
    sequence::Run state;  // the run as it ended
};

inline RunResult RunProgram() {
    sequence::Run state;
    const int status = sequence::Main(state);
    return {status, sim::Console(), state};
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

// The time a character takes at 1200 bit/s, 8N1.
inline constexpr double kLineCharacterTime = 10.0 / 1200.0;

// Bytes as a line at 1200 bit/s delivers them, one character time apart:
// bytes[on_time] at at (virtual seconds), those before and after it at the
// line's pace around it. Without an on-time byte, the last one arrives at at.
inline void PeerSendLine(double at, const std::string& bytes, size_t on_time = std::string::npos) {
    if (bytes.empty()) return;
    const size_t mark = std::min(on_time, bytes.size() - 1);
    for (size_t i = 0; i < bytes.size(); ++i) {
        const double places = static_cast<double>(i) - static_cast<double>(mark);
        sim::PeerSend(at + places * kLineCharacterTime, std::string(1, bytes[i]));
    }
}

// The same bytes as a program reads them behind the on-time byte: those before
// it at the line's pace, it and all after it at at in one read.
inline void PeerSendLineReadLate(double at, const std::string& bytes, size_t on_time) {
    const size_t mark = std::min(on_time, bytes.size() - 1);
    PeerSendLine(at, bytes.substr(0, mark + 1), mark);
    if (mark + 1 < bytes.size()) sim::PeerSend(at, bytes.substr(mark + 1));
}

}  // namespace testing_support

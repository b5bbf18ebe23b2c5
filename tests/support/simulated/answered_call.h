// Calls on the simulated machine as the ways out of a run need them: a modem
// that dials and gives a result, and a USNO call that answers with its lines.
#pragma once

#include <cstdio>
#include <string>
#include <vector>

#include "simulated_run.h"

namespace testing_support {

inline const std::string kBuildsDial = "ATDT" VEREVO_DIAL_STRING "\r";

// A modem that answers the initialisation, dials and gives result, hanging up with OK.
inline void DialResult(const std::string& result, double after = 2.0) {
    Configure();
    ModemAnswersOk();
    sim::PeerReply(kBuildsDial, result, after);
    sim::PeerReply("ATH\r", "OK\r\n");
}

// A call of one marker in which CONNECT comes and then each second a USNO line with its marker, from
// 17:05:07 UTC: the third marker, at 7.0 s, sets the clock. Marker i comes late[i] seconds after its
// moment when late has it.
inline void Answered(int lines, const std::vector<double>& late = {}) {
    DialResult("\r\nCONNECT 1200\r\n");
    sim::SetEnvironment("VEREVO_SAMPLES", "1");
    for (int i = 0; i < lines; ++i) {
        char text[48];
        std::snprintf(text, sizeof text, "49002 015 1705%02d UTC\r\n", 7 + i);
        sim::PeerSend(4.5 + i, text);
        sim::PeerSend(5.0 + i + (static_cast<size_t>(i) < late.size() ? late[static_cast<size_t>(i)] : 0.0),
                      "*\r\n");
    }
}

}  // namespace testing_support

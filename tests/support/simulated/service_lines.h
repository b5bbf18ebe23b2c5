// The three services' lines for the seconds of 19:00 to 19:59 UTC on 23
// January 1995 (MJD 49740), made by the test's own reckoning, and a far end
// on the simulated machine that sends them at the line's pace with each
// marker at its moment.
#pragma once

#include <cstdio>
#include <string>

#include "acts_reception.h"
#include "europe_reception.h"
#include "simulated_run.h"
#include "time_code.h"
#include "usno_reception.h"

namespace testing_support {

inline constexpr int kLinesMjd = 49740;

// The line of 19:mm:ss UTC with its marker, without its line end: USNO's
// without the '*' that follows on a line of its own, ACTS's and the European
// one's with the marker in its column (50 and 78).
inline std::string ServiceLine(sequence::Service service, int minute, int second, char marker = '#') {
    char mm[8], ss[8];
    std::snprintf(mm, sizeof mm, "%02d", minute % 100);
    std::snprintf(ss, sizeof ss, "%02d", second % 100);
    if (service == sequence::kUsno) return "49740 023 19" + std::string(mm) + ss + " UTC";
    if (service == sequence::kActs) {
        return "49740 95-01-23 19:" + std::string(mm) + ":" + ss + " 00 0 +.1 045.0 UTC(NIST) " + marker;
    }
    // German winter time, UTC + 1 hour, on a Monday in ISO week 4, the 23rd day of the year.
    std::string line = "1995-01-23 20:58:51 MEZ  10402303260219950123195849740+40000500              *";
    line.replace(14, 2, mm).replace(17, 2, ss).replace(47, 2, mm);
    line[77] = marker;
    return line;
}

// The index of the on-time byte in ServiceLine(...) + CR LF: USNO's '*' comes
// apart, ACTS's marker is it, the European CR after the marker is it.
inline size_t OnTimeIndex(sequence::Service service) {
    return service == sequence::kActs ? 49 : 78;
}

// Sends line, ServiceLine's text or one damaged in its place, with its line
// end so that its on-time byte arrives at `at` (virtual seconds): the line at
// the line's pace, USNO's half a second before its '*'.
inline void SendServiceLine(sequence::Service service, double at, const std::string& text) {
    const std::string line = text + "\r\n";
    if (service == sequence::kUsno) {
        PeerSendLine(at - 0.5, line);
        sim::PeerSend(at, "*\r\n");
        return;
    }
    PeerSendLine(at, line, OnTimeIndex(service));
}

// Sends the line of 19:mm:ss so that its on-time byte arrives at `at`.
inline void SendServiceSecond(sequence::Service service, double at, int minute, int second, char marker = '#') {
    SendServiceLine(service, at, ServiceLine(service, minute, second, marker));
}

// Seconds from the on-time moment that a service's marker is read, for the
// markers that these far ends send on the second: USNO's '*' leaves 1.7 ms
// after it and takes a character; ACTS's '#' and the European CR arrive on it.
inline double Lateness(sequence::Service service) {
    return service == sequence::kUsno ? 0.0017 + 10.0 / 1200.0 : 0.0;
}

}  // namespace testing_support

// A USNO call of one marker with one variable of the environment set, on the
// simulated machine.
#pragma once

#include <string>

#include "simulated_run.h"

namespace testing_support {

// The USNO line "jjjjj nnn hhmmss UTC" of the second before line's, within its minute.
inline std::string SecondBefore(std::string line) {
    const int second = std::stoi(line.substr(14, 2)) - 1;
    line[14] = static_cast<char>('0' + second / 10);
    line[15] = static_cast<char>('0' + second % 10);
    return line;
}

// A USNO call of one marker with the variable set: the lines of the two seconds before, then the line, each
// followed by its marker half a second later. The service answers whatever is dialled.
inline RunResult CallWith(const std::string& name, const std::string& value, const std::string& before,
                   const std::string& line) {
    sim::Reset("01-15-1993", "12:00:00");
    Configure("COM1\r\nMI ATZ|\r\nTL 0\r\n", "EST5EDT");
    sim::SetEnvironment("VEREVO_SAMPLES", "1");
    sim::SetEnvironment(name, value);
    ModemAnswersOk();
    sim::PeerReply("ATDT", "\r\nCONNECT 1200\r\n", 1.0);
    sim::PeerSend(3.0, SecondBefore(before) + "\r\n");
    sim::PeerSend(3.5, "*\r\n");
    sim::PeerSend(4.0, before + "\r\n");
    sim::PeerSend(4.5, "*\r\n");
    sim::PeerSend(5.0, line + "\r\n");
    sim::PeerSend(5.5, "*\r\n");
    sim::PeerReply("ATH\r", "\r\nOK\r\n");
    return RunProgram();
}

}  // namespace testing_support

// The emulator's log: a line for every byte both ways, each on-time marker,
// the port's opens, closes and speed and the service's UTC, each stamped
// with the monotonic second at which it happened.
#pragma once

#include <string>

namespace modem {

class EmulatorLog {
public:
    // Appends to the file at path; logs nothing when path is empty or cannot be opened.
    explicit EmulatorLog(const std::string& path);
    ~EmulatorLog();
    EmulatorLog(const EmulatorLog&) = delete;
    EmulatorLog& operator=(const EmulatorLog&) = delete;

    // One line, stamped with monotonic second when.
    void Line(double when, const std::string& text);

private:
    int fd_;
};

}  // namespace modem

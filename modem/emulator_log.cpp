// Appends the emulator's stamped log lines to its file.
#include "emulator_log.h"

#include <fcntl.h>
#include <unistd.h>

#include <cstdio>

namespace modem {

EmulatorLog::EmulatorLog(const std::string& path)
    : fd_(path.empty() ? -1 : open(path.c_str(), O_WRONLY | O_CREAT | O_APPEND | O_CLOEXEC, 0644)) {}

EmulatorLog::~EmulatorLog() {
    if (fd_ >= 0) close(fd_);
}

void EmulatorLog::Line(double when, const std::string& text) {
    if (fd_ < 0) return;
    char stamp[32];
    std::snprintf(stamp, sizeof stamp, "%.6f ", when);
    const std::string whole = stamp + text + "\n";
    [[maybe_unused]] const ssize_t written = write(fd_, whole.data(), whole.size());
}

}  // namespace modem

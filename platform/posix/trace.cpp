// The trace file named by VEREVO_TRACE: one line per fault and per burst of
// bytes on the wire, each with its monotonic time, appended as it happens.
#include <fcntl.h>
#include <sys/stat.h>
#include <sys/sysmacros.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <string>

#include "portable/backend.h"
#include "posix/posix.h"

namespace platform::posix {
namespace {

int trace_fd = -1;

// A trace goes to a regular file, a terminal or /dev/null; never to
// something that can block the run (a FIFO without a reader) or that is no
// place for text.
bool Fit(int fd) {
    struct stat status{};
    if (fstat(fd, &status) != 0) return false;
    if (S_ISREG(status.st_mode) || isatty(fd) == 1) return true;
    return S_ISCHR(status.st_mode) && status.st_rdev == makedev(1, 3);
}

void Warn(const std::string& path, const std::string& why) {
    const std::string line = "verevo: VEREVO_TRACE=" + path + ": " + why + "; no trace for this run\n";
    [[maybe_unused]] const ssize_t written = write(STDERR_FILENO, line.data(), line.size());
}

}  // namespace

void OpenTrace() {
    if (trace_fd >= 0) close(trace_fd);
    trace_fd = -1;
    const std::string path = backend::Environment("VEREVO_TRACE");
    if (path.empty()) return;
    const int fd = open(path.c_str(), O_WRONLY | O_CREAT | O_APPEND | O_NONBLOCK | O_NOCTTY | O_CLOEXEC, 0644);
    if (fd < 0) return Warn(path, SystemReason("open", errno));
    if (!Fit(fd)) {
        close(fd);
        return Warn(path, "not a regular file, a terminal or /dev/null");
    }
    trace_fd = fd;
}

}  // namespace platform::posix

namespace platform::backend {

bool Tracing() { return posix::trace_fd >= 0; }

void Trace(const std::string& line) {
    if (!Tracing()) return;
    char stamp[32];
    std::snprintf(stamp, sizeof stamp, "%.6f ", Monotonic());
    const std::string whole = stamp + line + "\n";
    // One write per line, so that lines from several runs never mix.
    [[maybe_unused]] const ssize_t written = write(posix::trace_fd, whole.data(), whole.size());
}

}  // namespace platform::backend

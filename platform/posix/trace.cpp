// The trace file named by VEREVO_TRACE: one line per fault and per burst of
// bytes on the wire, each with its monotonic time, appended as it happens.
#include "posix/trace.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <sys/sysmacros.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <string>

#include "platform.h"
#include "portable/backend.h"
#include "posix/system_reason.h"
#include "posix/whole_io.h"

namespace platform::posix {
namespace {

int trace_fd = -1;
std::string trace_path;  // for the warning when a write fails

// A trace goes to a regular file, a terminal or /dev/null; never to
// something that can block the run (a FIFO without a reader) or that is no
// place for text.
bool Fit(int fd) {
    struct stat status{};
    if (fstat(fd, &status) != 0) return false;
    if (S_ISREG(status.st_mode) || isatty(fd) == 1) return true;
    return S_ISCHR(status.st_mode) && status.st_rdev == makedev(1, 3);
}

void Warn(const std::string& path, const std::string& why, const std::string& consequence) {
    ErrorLine("VEREVO_TRACE=" + path + ": " + why + "; " + consequence);
}

// A trace that cannot be written (a full disk, the file size limit, a file
// that takes no writes, such as one of /proc) is said once, and the run goes
// on without it: a trace with gaps would mislead more than one that ends.
void Stop(const std::string& why) {
    close(trace_fd);
    trace_fd = -1;
    Warn(trace_path, why, "no more trace for this run");
}

void Append(const std::string& line) {
    if (!WriteWhole(trace_fd, line)) Stop(SystemReason("write", errno));
}

}  // namespace

void OpenTrace() {
    if (trace_fd >= 0) close(trace_fd);
    trace_fd = -1;
    const std::string path = backend::Environment("VEREVO_TRACE");
    if (path.empty()) return;
    const int fd = open(path.c_str(), O_WRONLY | O_CREAT | O_APPEND | O_NONBLOCK | O_NOCTTY | O_CLOEXEC, 0644);
    if (fd < 0) return Warn(path, SystemReason("open", errno), "no trace for this run");
    if (!Fit(fd)) {
        close(fd);
        return Warn(path, "not a regular file, a terminal or /dev/null", "no trace for this run");
    }
    trace_fd = fd;
    trace_path = path;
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
    posix::Append(whole);
}

}  // namespace platform::backend

// The trace file named by VEREVO_TRACE: one line per fault and per burst of
// bytes on the wire, each with its monotonic time, appended as it happens.
#include <fcntl.h>
#include <unistd.h>

#include <cstdio>
#include <string>

#include "common/backend.h"

namespace platform::backend {
namespace {

int TraceDescriptor() {
    static const int fd = [] {
        const std::string path = Environment("VEREVO_TRACE");
        return path.empty() ? -1 : open(path.c_str(), O_WRONLY | O_CREAT | O_APPEND | O_CLOEXEC, 0644);
    }();
    return fd;
}

}  // namespace

bool Tracing() { return TraceDescriptor() >= 0; }

void Trace(const std::string& line) {
    if (!Tracing()) return;
    char stamp[32];
    std::snprintf(stamp, sizeof stamp, "%.6f ", Monotonic());
    const std::string whole = stamp + line + "\n";
    // One write per line, so that lines from several runs never mix.
    [[maybe_unused]] const ssize_t written = write(TraceDescriptor(), whole.data(), whole.size());
}

}  // namespace platform::backend

// The console on standard output, written as it goes so that the modem's
// echo and the results interleave as they happen; and standard error, for
// the cause of a fault.
#include <unistd.h>

#include <cerrno>

#include "portable/backend.h"

namespace platform {
namespace {

void WriteAll(int fd, const std::string& text) {
    size_t done = 0;
    while (done < text.size()) {
        const ssize_t n = write(fd, text.data() + done, text.size() - done);
        if (n > 0) {
            done += static_cast<size_t>(n);
        } else if (n < 0 && errno == EINTR) {
            continue;
        } else {
            return;  // a console that has gone away cannot be told so
        }
    }
}

}  // namespace

namespace backend {

void WriteConsole(const std::string& text) { WriteAll(STDOUT_FILENO, text); }

// One write for the whole line, so that the journal gets it as one record.
void WriteError(const std::string& line) { WriteAll(STDERR_FILENO, line + "\n"); }

bool ConsoleIsTerminal() { return isatty(STDOUT_FILENO) == 1; }

}  // namespace backend
}  // namespace platform

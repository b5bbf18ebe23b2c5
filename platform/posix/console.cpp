// The console on standard output, written as it goes so that the modem's
// echo and the results interleave as they happen; and standard error.
#include <unistd.h>

#include <cerrno>

#include "portable/backend.h"

namespace platform::backend {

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

void WriteConsole(const std::string& text) { WriteAll(STDOUT_FILENO, text); }

void WriteError(const std::string& text) { WriteAll(STDERR_FILENO, text); }

bool ConsoleIsTerminal() { return isatty(STDOUT_FILENO) == 1; }

}  // namespace platform::backend

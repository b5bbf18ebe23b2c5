// The console on standard output, written as it goes so that the modem's
// echo and the results interleave as they happen.
#include <unistd.h>

#include <cerrno>

#include "portable/backend.h"

namespace platform::backend {

void WriteConsole(const std::string& text) {
    size_t done = 0;
    while (done < text.size()) {
        const ssize_t n = write(STDOUT_FILENO, text.data() + done, text.size() - done);
        if (n > 0) {
            done += static_cast<size_t>(n);
        } else if (n < 0 && errno == EINTR) {
            continue;
        } else {
            return;  // a console that has gone away cannot be told so
        }
    }
}

bool ConsoleIsTerminal() { return isatty(STDOUT_FILENO) == 1; }

}  // namespace platform::backend

// The console on standard output, written as it goes so that the modem's
// echo and the results interleave as they happen; and standard error, for
// the cause of a fault, a warning and the result, and whether it is the
// journal.
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>

#include "portable/backend.h"
#include "posix/whole_io.h"

namespace platform {

// A console that has gone away cannot be told so: a failed write is let be.
namespace backend {

void WriteConsole(const std::string& text) { posix::WriteWhole(STDOUT_FILENO, text); }

// One write for the whole line, so that the journal gets it as one record.
void WriteError(const std::string& line) { posix::WriteWhole(STDERR_FILENO, line + "\n"); }

bool ConsoleIsTerminal() { return isatty(STDOUT_FILENO) == 1; }

// systemd names the stream it connected as "DEVICE:INODE" in decimal; a child whose standard error went
// elsewhere inherits the variable, so it counts only while descriptor 2 is that stream.
bool ErrorIsJournal() {
    const std::optional<std::string> stream = EnvironmentValue("JOURNAL_STREAM");
    if (!stream) return false;
    unsigned long long device = 0, inode = 0;
    char end = 0;
    if (std::sscanf(stream->c_str(), "%llu:%llu%c", &device, &inode, &end) != 2) return false;
    struct stat status{};
    return fstat(STDERR_FILENO, &status) == 0 && status.st_dev == device && status.st_ino == inode;
}

}  // namespace backend
}  // namespace platform

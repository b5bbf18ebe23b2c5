// The keyboard on standard input: a terminal in non-canonical, no-echo mode
// for the run (Ctrl+C still raises SIGINT), or whatever a pipe or file holds.
#include "posix/keyboard.h"

#include <poll.h>
#include <termios.h>
#include <unistd.h>

#include <cerrno>
#include <limits>
#include <string>

#include "portable/backend.h"
#include "posix/key_parser.h"

namespace platform::backend {

bool KeyboardIsTerminal() { return isatty(STDIN_FILENO) == 1; }

}  // namespace platform::backend

namespace platform::posix {
namespace {

// How long the rest of a key sequence may take to follow its Escape byte.
constexpr double kSequenceGap = 0.025;

bool open_input = true;      // false after the end of the input
bool saved = false;
termios original{};
std::string pending;         // bytes read but not yet taken as keys
double last_arrival = 0.0;   // monotonic seconds

// Keys already read are taken before more are read, and one read takes at most a few: input that never
// ends (a device that always has more) cannot keep the program from its watchdog, its signals and its port.
constexpr size_t kReadAtMost = 64;

void Fill() {
    if (!open_input || pending.size() >= kReadAtMost) return;
    pollfd fd{STDIN_FILENO, POLLIN, 0};
    if (poll(&fd, 1, 0) <= 0 || (fd.revents & (POLLIN | POLLHUP | POLLERR)) == 0) return;
    char buffer[kReadAtMost];
    const ssize_t n = read(STDIN_FILENO, buffer, sizeof buffer);
    if (n > 0) {
        pending.append(buffer, static_cast<size_t>(n));
        last_arrival = backend::Monotonic();
    } else if (n == 0 || (errno != EINTR && errno != EAGAIN)) {
        open_input = false;  // the end of the input: no more keys
    }
}

bool MoreMayFollow() { return open_input && backend::Monotonic() - last_arrival < kSequenceGap; }

bool InTheForeground() { return tcgetpgrp(STDIN_FILENO) == getpgrp(); }

}  // namespace

void StartKeyboard() {
    open_input = true;
    pending.clear();
    if (!isatty(STDIN_FILENO)) return;
    // A background job that touched its terminal would be stopped by SIGTTOU or SIGTTIN: it has no keyboard.
    if (!InTheForeground()) {
        open_input = false;
        return;
    }
    // After a stop the program did not see coming (SIGSTOP), the shell has set its own mode meanwhile; the
    // settings to give back at the end stay those of the start.
    if (!saved) {
        if (tcgetattr(STDIN_FILENO, &original) != 0) return;
        saved = true;
    }
    termios raw = original;
    raw.c_lflag &= static_cast<tcflag_t>(~(ICANON | ECHO));
    raw.c_lflag |= ISIG;
    raw.c_cc[VMIN] = 1;
    raw.c_cc[VTIME] = 0;
    while (tcsetattr(STDIN_FILENO, TCSANOW, &raw) != 0 && errno == EINTR) {}
}

void RestoreKeyboard() {
    // From the background the shell's terminal is not ours to set (and trying would stop the process).
    if (!saved || !InTheForeground()) return;
    while (tcsetattr(STDIN_FILENO, TCSANOW, &original) != 0 && errno == EINTR) {}
    saved = false;
}

int KeyboardDescriptor() { return open_input ? STDIN_FILENO : -1; }

double KeyDecisionDeadline() {
    if (pending.empty()) return std::numeric_limits<double>::infinity();
    // A key that is already whole is due now.
    if (ParseKey(pending, true).consumed > 0) return 0.0;
    return last_arrival + kSequenceGap;
}

}  // namespace platform::posix

namespace platform::backend {

std::optional<int> ReadKey() {
    posix::Fill();
    const posix::ParsedKey parsed = posix::ParseKey(posix::pending, posix::MoreMayFollow());
    if (parsed.consumed == 0) return std::nullopt;
    posix::pending.erase(0, parsed.consumed);
    return parsed.key;
}

}  // namespace platform::backend

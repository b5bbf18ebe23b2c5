// Signals that end the run: SIGINT is Ctrl+Break; SIGTERM and SIGHUP end it
// with 128 + their number. The handlers only note the signal and wake a wait
// through a pipe; the program acts on it at its next step.
#include <fcntl.h>
#include <signal.h>
#include <unistd.h>

#include <csignal>

#include "common/backend.h"
#include "posix/posix.h"

namespace platform::posix {
namespace {

volatile std::sig_atomic_t pending_signal = 0;
int wake_pipe[2] = {-1, -1};

extern "C" void NoteSignal(int number) {
    if (pending_signal == 0 || number == SIGINT) pending_signal = number;
    const int saved_errno = errno;
    const char byte = 0;
    [[maybe_unused]] const ssize_t ignored = write(wake_pipe[1], &byte, 1);
    errno = saved_errno;
}

}  // namespace

void StartSignals() {
    if (wake_pipe[0] < 0 && pipe2(wake_pipe, O_NONBLOCK | O_CLOEXEC) != 0) wake_pipe[0] = wake_pipe[1] = -1;
    struct sigaction action{};
    action.sa_handler = NoteSignal;
    sigemptyset(&action.sa_mask);
    action.sa_flags = 0;  // no SA_RESTART: a wait returns at once
    for (int number : {SIGINT, SIGTERM, SIGHUP}) sigaction(number, &action, nullptr);
    // A closed console must not kill the run before the terminal is restored.
    signal(SIGPIPE, SIG_IGN);
}

int SignalDescriptor() { return wake_pipe[0]; }

}  // namespace platform::posix

namespace platform::backend {

SignalEvent TakeSignal() {
    const int number = posix::pending_signal;
    if (number == 0) return {};
    posix::pending_signal = 0;
    char drain[64];
    while (read(posix::wake_pipe[0], drain, sizeof drain) > 0) {}
    if (number == SIGINT) return {SignalEvent::Kind::kBreak, 0};
    return {SignalEvent::Kind::kTerminate, 128 + number};
}

}  // namespace platform::backend

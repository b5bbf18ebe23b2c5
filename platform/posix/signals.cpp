// Signals: SIGINT is Ctrl+Break; every other signal from outside whose
// default action would end the process (SIGTERM, SIGHUP, SIGQUIT, SIGUSR1,
// SIGUSR2, SIGABRT sent by another process, the timer, resource and power
// signals, the real-time ones) ends the run with 128 + its number, the
// terminal, the port and the lock restored;
// SIGTSTP (Ctrl+Z) stops it with the terminal given back, and SIGCONT says it
// was resumed. The handlers only note the signal and wake a wait through a
// pipe; the program acts on it at its next step.
#include "posix/signals.h"

#include <fcntl.h>
#include <signal.h>
#include <unistd.h>

#include <csignal>

#include "portable/backend.h"
#include "posix/keyboard.h"

namespace platform::posix {
namespace {

volatile std::sig_atomic_t pending_signal = 0;
volatile std::sig_atomic_t stop_requested = 0;
volatile std::sig_atomic_t resumed = 0;
int wake_pipe[2] = {-1, -1};

void Wake() {
    const int saved_errno = errno;
    const char byte = 0;
    [[maybe_unused]] const ssize_t ignored = write(wake_pipe[1], &byte, 1);
    errno = saved_errno;
}

extern "C" void NoteSignal(int number) {
    if (pending_signal == 0 || number == SIGINT) pending_signal = number;
    Wake();
}

// SIGABRT from another process (kill, or systemd ending a unit that hangs) ends the run as SIGTERM does. The
// program's own abort (a failed check of the runtime) is a fault of its own: the handler returns, and abort
// then ends the process with the default action, as it would without a handler.
extern "C" void NoteAbort(int number, siginfo_t* info, void*) {
    if (info != nullptr && info->si_code <= 0 && info->si_pid != getpid()) NoteSignal(number);
}

extern "C" void NoteStop(int) {
    stop_requested = 1;
    Wake();
}

extern "C" void NoteResume(int) {
    resumed = 1;
    Wake();
}

void Handle(int number, void (*handler)(int)) {
    struct sigaction action{};
    action.sa_handler = handler;
    sigemptyset(&action.sa_mask);
    action.sa_flags = 0;  // no SA_RESTART: a wait returns at once
    sigaction(number, &action, nullptr);
}

void DrainWakePipe() {
    char drain[64];
    while (read(wake_pipe[0], drain, sizeof drain) > 0) {}
}

// Ctrl+Z: the terminal goes back to the shell's mode before the process
// stops, as an editor does; the resume sets it up again. With the default
// action, a process group that no shell controls any more is not stopped at
// all, and then the keyboard is set up again at once.
void StopHere() {
    RestoreKeyboard();
    signal(SIGTSTP, SIG_DFL);
    raise(SIGTSTP);
    Handle(SIGTSTP, NoteStop);
    StartKeyboard();
}

// Signals that end a process by default and that someone else may have
// claimed before the program starts: a profiler's SIGPROF, a runtime's
// real-time signal (glibc keeps the first few for itself and starts SIGRTMIN
// after them), one that the parent chose to have ignored. Only one left at its
// default is taken over.
bool AtDefault(int number) {
    struct sigaction current{};
    return sigaction(number, nullptr, &current) == 0 && (current.sa_flags & SA_SIGINFO) == 0 &&
           current.sa_handler == SIG_DFL;
}

void HandleIfDefault(int number) {
    if (AtDefault(number)) Handle(number, NoteSignal);
}

// SIGABRT is told apart by its sender, so its handler needs the sender's id.
void HandleAbortIfDefault() {
    if (!AtDefault(SIGABRT)) return;
    struct sigaction action{};
    action.sa_sigaction = NoteAbort;
    sigemptyset(&action.sa_mask);
    action.sa_flags = SA_SIGINFO;  // no SA_RESTART: a wait returns at once
    sigaction(SIGABRT, &action, nullptr);
}

}  // namespace

void StartSignals() {
    if (wake_pipe[0] < 0 && pipe2(wake_pipe, O_NONBLOCK | O_CLOEXEC) != 0) wake_pipe[0] = wake_pipe[1] = -1;
    for (int number : {SIGINT, SIGTERM, SIGHUP, SIGQUIT, SIGUSR1, SIGUSR2}) Handle(number, NoteSignal);
    // Not the program's own faults (SIGSEGV, SIGBUS, SIGFPE, SIGILL, its own SIGABRT, SIGTRAP): after one of
    // those nothing it would do next can be trusted.
    for (int number : {SIGALRM, SIGVTALRM, SIGXCPU, SIGPROF, SIGIO, SIGPWR, SIGSYS, SIGSTKFLT}) HandleIfDefault(number);
    HandleAbortIfDefault();
    for (int number = SIGRTMIN; number <= SIGRTMAX; ++number) HandleIfDefault(number);
    // A write beyond the file size limit (a trace that grows too long) then fails with EFBIG and is reported,
    // instead of killing the run with the terminal raw.
    signal(SIGXFSZ, SIG_IGN);
    Handle(SIGTSTP, NoteStop);
    Handle(SIGCONT, NoteResume);
    // A closed console must not kill the run before the terminal is restored.
    signal(SIGPIPE, SIG_IGN);
}

int SignalDescriptor() { return wake_pipe[0]; }

}  // namespace platform::posix

namespace platform::backend {

SignalEvent TakeSignal() {
    if (posix::stop_requested != 0) {
        posix::stop_requested = 0;
        posix::StopHere();
    }
    const int number = posix::pending_signal;
    if (number == 0) return {};
    posix::pending_signal = 0;
    posix::DrainWakePipe();
    if (number == SIGINT) return {SignalEvent::Kind::kBreak, 0};
    return {SignalEvent::Kind::kTerminate, 128 + number};
}

bool TakeResumed() {
    if (posix::resumed == 0) return false;
    posix::resumed = 0;
    posix::DrainWakePipe();
    return true;
}

}  // namespace platform::backend

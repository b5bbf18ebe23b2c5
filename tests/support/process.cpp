// Child processes for the end-to-end tests.
#include "process.h"

#include <fcntl.h>
#include <poll.h>
#include <pty.h>
#include <signal.h>
#include <sys/ioctl.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <termios.h>
#include <time.h>
#include <unistd.h>

#include <cerrno>
#include <cstdlib>

#include "clock_capability.h"
#include "waiting.h"

namespace testing_support {

Process::Process(const std::vector<std::string>& argv, const std::map<std::string, std::string>& environment,
                 Input input) {
    int out[2];
    if (pipe2(out, O_CLOEXEC) != 0) std::abort();
    const bool terminal = input == Input::kTerminal || input == Input::kTerminalConsole;
    int master = -1;
    if (terminal && openpty(&master, &terminal_slave_, nullptr, nullptr, nullptr) != 0) std::abort();

    std::vector<std::string> env_text{"PATH=/usr/bin:/bin"};
    for (const auto& [name, value] : environment) env_text.push_back(name + "=" + value);
    std::vector<char*> args, env;
    for (const std::string& a : argv) args.push_back(const_cast<char*>(a.c_str()));
    for (const std::string& e : env_text) env.push_back(const_cast<char*>(e.c_str()));
    args.push_back(nullptr);
    env.push_back(nullptr);

    pid_ = fork();
    if (pid_ == 0) {
        setsid();
        int stdin_fd = -1;
        if (terminal) {
            ioctl(terminal_slave_, TIOCSCTTY, 0);
            stdin_fd = terminal_slave_;
        } else {
            stdin_fd = open(input == Input::kEndless ? "/dev/zero" : "/dev/null", O_RDONLY);
        }
        const int output = input == Input::kTerminalConsole ? terminal_slave_ : out[1];
        dup2(stdin_fd, STDIN_FILENO);
        dup2(output, STDOUT_FILENO);
        dup2(output, STDERR_FILENO);
        // Whatever a test starts (the program, the emulator, a chronyd) can never move the machine's clock.
        DropClockCapability();
        execve(args[0], args.data(), env.data());
        _exit(127);
    }
    close(out[1]);
    if (input == Input::kTerminalConsole) {
        close(out[0]);
        output_fd_ = dup(master);
    } else {
        output_fd_ = out[0];
    }
    if (terminal) input_fd_ = master;
}

Process::~Process() {
    if (status_ == -2) Wait(0);
    if (output_fd_ >= 0) close(output_fd_);
    if (input_fd_ >= 0) close(input_fd_);
    if (terminal_slave_ >= 0) close(terminal_slave_);
}

void Process::Type(const std::string& bytes) {
    [[maybe_unused]] const ssize_t n = write(input_fd_, bytes.data(), bytes.size());
}

bool Process::Drain(double seconds) {
    pollfd fd{output_fd_, POLLIN, 0};
    if (poll(&fd, 1, static_cast<int>(seconds * 1000)) <= 0) return false;
    char buffer[4096];
    const ssize_t n = read(output_fd_, buffer, sizeof buffer);
    if (n > 0) output_.append(buffer, static_cast<size_t>(n));
    return n > 0;
}

bool Process::WaitForOutput(const std::string& text, double seconds) {
    const auto shown = [&] { return output_.find(text) != std::string::npos; };
    // Drain itself waits for the output, so WaitUntil need not pause between looks.
    return WaitUntil(
        [&] {
            if (shown()) return true;
            Drain(0.05);
            return shown();
        },
        seconds, 0);
}

int Process::Wait(double seconds) {
    if (status_ != -2) return status_;
    int raw = 0;
    rusage usage{};
    const bool ended = WaitUntil(
        [&] {
            Drain(0.02);
            return wait4(pid_, &raw, WNOHANG, &usage) == pid_;
        },
        seconds, 0);
    if (!ended) {
        kill(pid_, SIGKILL);
        waitpid(pid_, &raw, 0);
        status_ = -1;
        return status_;
    }
    while (Drain(0.5)) {}  // the rest of the output, up to its end
    auto as_seconds = [](const timeval& t) { return static_cast<double>(t.tv_sec) + static_cast<double>(t.tv_usec) / 1e6; };
    cpu_seconds_ = as_seconds(usage.ru_utime) + as_seconds(usage.ru_stime);
    peak_kilobytes_ = usage.ru_maxrss;
    status_ = WIFEXITED(raw) ? WEXITSTATUS(raw) : 128 + WTERMSIG(raw);
    return status_;
}

void Process::Signal(int number) { kill(pid_, number); }

pid_t Process::ForegroundGroup() const {
    // The master side answers for its terminal from any process.
    pid_t group = -1;
    return ioctl(input_fd_, TIOCGPGRP, &group) == 0 ? group : -1;
}

bool Process::TerminalIsCooked() const {
    termios settings{};
    return tcgetattr(terminal_slave_, &settings) == 0 && (settings.c_lflag & (ICANON | ECHO)) == (ICANON | ECHO);
}

bool Process::TerminalIsRaw() const {
    termios settings{};
    return tcgetattr(terminal_slave_, &settings) == 0 && (settings.c_lflag & (ICANON | ECHO)) == 0 &&
           (settings.c_lflag & ISIG) != 0;
}

}  // namespace testing_support

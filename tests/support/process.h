// Starting the real program and the modem emulator as processes for the
// end-to-end tests: environment, standard input (a pseudo-terminal, keys
// that never end, or nothing), captured output, exit status with a time limit.
#pragma once

#include <sys/types.h>

#include <map>
#include <string>
#include <vector>

namespace testing_support {

enum class Input {
    kNothing,          // /dev/null
    kTerminal,         // a pseudo-terminal as standard input; the output goes to a pipe
    kTerminalConsole,  // a pseudo-terminal as standard input, output and error, as in a terminal window
    kEndless,          // /dev/zero: input that never ends, as fast as it is read
};

class Process {
public:
    // Starts argv with exactly the environment given (plus PATH). With
    // kTerminal and kTerminalConsole, a new pseudo-terminal is the child's
    // controlling terminal; with kTerminalConsole the output is what the
    // terminal shows (line feeds as carriage return and line feed).
    Process(const std::vector<std::string>& argv, const std::map<std::string, std::string>& environment,
            Input input = Input::kNothing);
    ~Process();
    Process(const Process&) = delete;
    Process& operator=(const Process&) = delete;

    // Bytes to the child's standard input, a terminal: keys as a user types them.
    void Type(const std::string& bytes);
    // Waits until the output holds text or the time (scaled) runs out; true when it does.
    bool WaitForOutput(const std::string& text, double seconds);
    // Waits for the end; the exit status, 128 + a signal's number, or -1 on time-out (the child is then
    // killed). The time is scaled.
    int Wait(double seconds);
    void Signal(int number);

    const std::string& Output() const { return output_; }
    // The child's CPU time (user and system) and peak resident memory, once it has ended.
    double CpuSeconds() const { return cpu_seconds_; }
    long PeakKilobytes() const { return peak_kilobytes_; }
    // With a terminal: whether the terminal is in canonical mode with echo, as a shell leaves it.
    bool TerminalIsCooked() const;
    // With a terminal: whether it is in non-canonical, no-echo mode with signals on.
    bool TerminalIsRaw() const;
    pid_t Id() const { return pid_; }
    // With a terminal: the process group in its foreground (a shell's job); -1 when it cannot be told.
    pid_t ForegroundGroup() const;

private:
    bool Drain(double seconds);  // false at the end of the output or on time-out

    pid_t pid_ = -1;
    int output_fd_ = -1;
    int input_fd_ = -1;
    int terminal_slave_ = -1;
    std::string output_;
    int status_ = -2;
    double cpu_seconds_ = 0;
    long peak_kilobytes_ = 0;
};

}  // namespace testing_support

// A pseudo-terminal of the test's own as the program's modem, for far ends
// that the emulator does not play: it answers OK to every command and, after
// the dial command, writes the bytes it was given, each piece after its pause.
// The pauses add up from the dial, whatever each write took, so that markers
// a second apart on paper arrive a second apart.
#pragma once

#include <termios.h>

#include <atomic>
#include <chrono>
#include <string>
#include <thread>
#include <vector>

namespace testing_support {

class ScriptedModem {
public:
    struct Piece {
        double pause;       // seconds after the previous piece was due (the first: after the dial)
        std::string bytes;  // written in one write, so the program may read them in one read
    };

    explicit ScriptedModem(std::vector<Piece> after_dial);
    ~ScriptedModem();
    ScriptedModem(const ScriptedModem&) = delete;
    ScriptedModem& operator=(const ScriptedModem&) = delete;

    // The device for VEREVO_COM1.
    const std::string& Device() const { return device_; }
    // The line's settings as the program's side of it has them now.
    termios Settings() const;

private:
    void Serve();
    void Pause(double seconds) const;
    void PauseUntil(std::chrono::steady_clock::time_point end) const;
    void Send(const std::string& bytes) const;

    int master_ = -1;
    int slave_ = -1;  // held open, so the line stays up between the program's open and close
    std::string device_;
    std::vector<Piece> after_dial_;
    std::atomic<bool> done_{false};
    std::thread thread_;
};

}  // namespace testing_support

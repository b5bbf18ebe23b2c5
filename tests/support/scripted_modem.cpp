// The scripted modem's side of the pseudo-terminal.
#include "scripted_modem.h"

#include <poll.h>
#include <pty.h>
#include <termios.h>
#include <unistd.h>

#include <chrono>
#include <cstdlib>

namespace testing_support {

ScriptedModem::ScriptedModem(std::vector<Piece> after_dial) : after_dial_(std::move(after_dial)) {
    char name[256];
    if (openpty(&master_, &slave_, name, nullptr, nullptr) != 0) std::abort();
    device_ = name;
    // Until the program sets the line up, nothing it is sent may come back as an echo.
    termios raw{};
    tcgetattr(slave_, &raw);
    cfmakeraw(&raw);
    tcsetattr(slave_, TCSANOW, &raw);
    thread_ = std::thread([this] { Serve(); });
}

ScriptedModem::~ScriptedModem() {
    done_ = true;
    thread_.join();
    close(master_);
    close(slave_);
}

termios ScriptedModem::Settings() const {
    termios settings{};
    tcgetattr(slave_, &settings);
    return settings;
}

void ScriptedModem::Pause(double seconds) const {
    PauseUntil(std::chrono::steady_clock::now() + std::chrono::duration_cast<std::chrono::steady_clock::duration>(
                                                      std::chrono::duration<double>(seconds)));
}

void ScriptedModem::PauseUntil(std::chrono::steady_clock::time_point end) const {
    while (!done_ && std::chrono::steady_clock::now() < end) {
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
    }
}

void ScriptedModem::Send(const std::string& bytes) const {
    size_t done = 0;
    while (done < bytes.size() && !done_) {
        const ssize_t n = write(master_, bytes.data() + done, bytes.size() - done);
        if (n > 0) done += static_cast<size_t>(n);
        if (n <= 0) Pause(0.001);
    }
}

void ScriptedModem::Serve() {
    std::string heard;
    while (!done_) {
        pollfd fd{master_, POLLIN, 0};
        if (poll(&fd, 1, 20) <= 0) continue;
        char buffer[256];
        const ssize_t n = read(master_, buffer, sizeof buffer);
        if (n <= 0) {
            Pause(0.01);
            continue;
        }
        heard.append(buffer, static_cast<size_t>(n));
        // Commands end with a carriage return; "+++" comes in front of the "ATH" that follows it.
        for (size_t end = heard.find('\r'); end != std::string::npos; end = heard.find('\r')) {
            const bool dial = heard.substr(0, end).find("ATDT") != std::string::npos;
            heard.erase(0, end + 1);
            if (!dial) {
                Send("\r\nOK\r\n");
                continue;
            }
            auto due = std::chrono::steady_clock::now();
            for (const Piece& piece : after_dial_) {
                due += std::chrono::duration_cast<std::chrono::steady_clock::duration>(
                    std::chrono::duration<double>(piece.pause));
                PauseUntil(due);
                Send(piece.bytes);
            }
        }
    }
}

}  // namespace testing_support

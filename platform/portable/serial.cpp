// The serial ports as the logic uses them: each its own line, the checks of
// its use, and every byte in both directions written to the trace.
#include <algorithm>
#include <vector>

#include "portable/backend.h"
#include "portable/internal.h"
#include "portable/serial_settings.h"
#include "platform.h"
#include "printable.h"

namespace platform {

struct SerialPort::State {
    backend::SerialLine line;
    int receive_buffer = 0;  // bytes the open port's receive buffer holds
    std::string unread;      // taken from the line, not yet read by the program
};

namespace {

// Every port there is, open or keeping its lock: the end of the program and a resume reach them all.
std::vector<SerialPort::State*> ports;

void TraceBytes(const char* direction, const std::string& bytes) {
    if (backend::Tracing() && !bytes.empty()) backend::Trace(std::string(direction) + " " + logs::Printable(bytes));
}

[[noreturn]] void NotOpen() { throw Fault("Bad file number", "the serial port is not open"); }

void Discard(SerialPort::State& port) {
    port.unread.clear();
    port.line.DiscardInput();
}

// The end of a port, without a word in the trace: its line closed as Close does, and its lock let go.
void Release(SerialPort::State& port) {
    port.line.Close();
    port.line.Unlock();
}

}  // namespace

SerialPort::SerialPort() : state_(std::make_unique<State>()) { ports.push_back(state_.get()); }

// The line's own end closes it and lets its lock go.
SerialPort::~SerialPort() { std::erase(ports, state_.get()); }

void SerialPort::Open(const SerialSettings& settings) {
    if (state_->line.IsOpen()) throw Fault("File already open", "a serial port is already open");
    CheckSerialSettings(settings);
    state_->line.Open(settings);
    state_->receive_buffer = settings.receive_buffer;
    state_->unread.clear();
    backend::Trace("open " + SerialSettingsText(settings));
}

bool SerialPort::IsOpen() const { return state_->line.IsOpen(); }

int SerialPort::Waiting() {
    if (!IsOpen()) NotOpen();
    // A resume throws away what waited; one that comes while reading makes what was read stale.
    internal::AbsorbResume();
    std::string& unread = state_->unread;
    const int arrived = state_->line.Waiting();
    if (arrived > 0) {
        const std::string bytes = state_->line.Read(arrived);
        TraceBytes("<", bytes);
        unread += bytes;
    }
    if (internal::AbsorbResume()) return 0;
    if (unread.size() > static_cast<size_t>(state_->receive_buffer)) {
        throw Fault("Communication-buffer overflow",
                    "more came from the modem than the port's receive buffer holds (" +
                        std::to_string(unread.size()) + " bytes waiting, " + std::to_string(state_->receive_buffer) +
                        " fit)");
    }
    return static_cast<int>(unread.size());
}

std::string SerialPort::Read(int count) {
    if (!IsOpen()) NotOpen();
    if (count <= 0) return "";
    std::string& unread = state_->unread;
    const std::string bytes = unread.substr(0, static_cast<size_t>(count));
    unread.erase(0, bytes.size());
    return bytes;
}

void SerialPort::Write(const std::string& text) {
    if (!IsOpen()) NotOpen();
    // Traced once written, so that the trace never delays what goes to the line (a marker's echo).
    state_->line.Write(text);
    TraceBytes(">", text);
}

void SerialPort::WriteLine(const std::string& text) { Write(text + "\r"); }

void SerialPort::DiscardInput() {
    if (!IsOpen()) NotOpen();
    Discard(*state_);
}

std::string SerialPort::Device() const { return IsOpen() ? state_->line.Device() : ""; }

void SerialPort::Close() {
    if (!IsOpen()) return;
    state_->line.Close();
    backend::Trace("close");
}

void SerialPort::Unlock() {
    if (!IsOpen()) state_->line.Unlock();
}

namespace internal {

void DiscardSerialInput() {
    for (SerialPort::State* port : ports) {
        if (port->line.IsOpen()) Discard(*port);
    }
}

void ReleaseSerialPorts() {
    for (SerialPort::State* port : ports) Release(*port);
}

}  // namespace internal
}  // namespace platform

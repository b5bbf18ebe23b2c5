// The serial line as the logic uses it: one port at a time, every byte in
// both directions written to the trace.
#include "portable/backend.h"
#include "portable/internal.h"
#include "portable/serial_settings.h"
#include "platform.h"
#include "printable.h"

namespace platform {
namespace {

void TraceBytes(const char* direction, const std::string& bytes) {
    if (backend::Tracing() && !bytes.empty()) backend::Trace(std::string(direction) + " " + wire::Printable(bytes));
}

[[noreturn]] void NotOpen() { throw Fault("Bad file number", "the serial port is not open"); }

int receive_buffer = 0;  // bytes the open port's receive buffer holds
std::string unread;      // taken from the line, not yet read by the program

}  // namespace

void SerialOpen(const SerialSettings& settings) {
    if (backend::SerialIsOpen()) throw Fault("File already open", "a serial port is already open");
    CheckSerialSettings(settings);
    backend::SerialOpen(settings);
    receive_buffer = settings.receive_buffer;
    unread.clear();
    backend::Trace("open " + SerialSettingsText(settings));
}

int SerialWaiting() {
    if (!backend::SerialIsOpen()) NotOpen();
    // A resume throws away what waited; one that comes while reading makes what was read stale.
    internal::AbsorbResume();
    const int arrived = backend::SerialWaiting();
    if (arrived > 0) {
        const std::string bytes = backend::SerialRead(arrived);
        TraceBytes("<", bytes);
        unread += bytes;
    }
    if (internal::AbsorbResume()) return 0;
    if (unread.size() > static_cast<size_t>(receive_buffer)) {
        throw Fault("Communication-buffer overflow",
                    "more came from the modem than the port's receive buffer holds (" +
                        std::to_string(unread.size()) + " bytes waiting, " + std::to_string(receive_buffer) + " fit)");
    }
    return static_cast<int>(unread.size());
}

std::string SerialRead(int count) {
    if (!backend::SerialIsOpen()) NotOpen();
    if (count <= 0) return "";
    const std::string bytes = unread.substr(0, static_cast<size_t>(count));
    unread.erase(0, bytes.size());
    return bytes;
}

void SerialWrite(const std::string& text) {
    if (!backend::SerialIsOpen()) NotOpen();
    // Traced once written, so that the trace never delays what goes to the line (a marker's echo).
    backend::SerialWrite(text);
    TraceBytes(">", text);
}

void SerialWriteLine(const std::string& text) { SerialWrite(text + "\r"); }

void SerialDiscardInput() {
    if (!backend::SerialIsOpen()) NotOpen();
    unread.clear();
    backend::SerialDiscardInput();
}

std::string SerialDevice() { return backend::SerialIsOpen() ? backend::SerialDevice() : ""; }

void SerialClose() {
    if (!backend::SerialIsOpen()) return;
    backend::SerialClose();
    backend::Trace("close");
}

void SerialUnlock() {
    if (!backend::SerialIsOpen()) backend::SerialUnlock();
}

}  // namespace platform

// The serial line as the logic uses it: one port at a time, every byte in
// both directions written to the trace.
#include <cstdio>

#include "common/backend.h"
#include "common/internal.h"
#include "platform.h"

namespace platform {
namespace {

void TraceBytes(const char* direction, const std::string& bytes) {
    if (!backend::Tracing() || bytes.empty()) return;
    std::string shown;
    for (unsigned char c : bytes) {
        switch (c) {
            case '\r': shown += "\\r"; break;
            case '\n': shown += "\\n"; break;
            case '\t': shown += "\\t"; break;
            case '\\': shown += "\\\\"; break;
            default:
                if (c >= 0x20 && c < 0x7f) {
                    shown += static_cast<char>(c);
                } else {
                    char hex[8];
                    std::snprintf(hex, sizeof hex, "\\x%02X", c);
                    shown += hex;
                }
        }
    }
    backend::Trace(std::string(direction) + " " + shown);
}

[[noreturn]] void NotOpen() { throw Fault("Bad file number", "the serial port is not open"); }

}  // namespace

void SerialOpen(const std::string& settings) {
    if (backend::SerialIsOpen()) throw Fault("File already open", "a serial port is already open");
    const SerialSettings parsed = ParseSerialSettings(settings);
    backend::SerialOpen(parsed);
    backend::Trace("open " + settings);
}

int SerialWaiting() {
    if (!backend::SerialIsOpen()) NotOpen();
    return backend::SerialWaiting();
}

std::string SerialRead(int count) {
    if (!backend::SerialIsOpen()) NotOpen();
    if (count <= 0) return "";
    const std::string bytes = backend::SerialRead(count);
    TraceBytes("<", bytes);
    return bytes;
}

void SerialWrite(const std::string& text) {
    if (!backend::SerialIsOpen()) NotOpen();
    TraceBytes(">", text);
    backend::SerialWrite(text);
}

void SerialWriteLine(const std::string& text) { SerialWrite(text + "\r"); }

void SerialClose() {
    if (!backend::SerialIsOpen()) return;
    backend::SerialClose();
    backend::Trace("close");
}

}  // namespace platform

// The serial line as the logic uses it: one port at a time, every byte in
// both directions written to the trace.
#include "common/backend.h"
#include "common/internal.h"
#include "platform.h"
#include "printable.h"

namespace platform {
namespace {

void TraceBytes(const char* direction, const std::string& bytes) {
    if (backend::Tracing() && !bytes.empty()) backend::Trace(std::string(direction) + " " + wire::Printable(bytes));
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

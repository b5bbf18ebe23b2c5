// What each back end supplies to the portable platform code; never included
// outside platform/.
#pragma once

#include <cstddef>
#include <optional>
#include <string>
#include <vector>

#include "portable/serial_settings.h"
#include "portable/wall_clock.h"

namespace platform::backend {

// Console: writes text as it comes, unbuffered.
void WriteConsole(const std::string& text);
bool ConsoleIsTerminal();
// Standard error: writes text as it comes, unbuffered.
void WriteError(const std::string& text);

// Keyboard: the next key, without waiting.
std::optional<int> ReadKey();

// Clock.
double Monotonic();
WallClock& Clock();

// Time daemon feed, as platform.h's DaemonFeedOpen, HandDaemonSample and
// HandedDaemonOffsets say; a back end without daemons has no feed open.
bool DaemonFeedOpen();
void HandDaemonSample(double reading, double offset, int leap);
std::vector<double> HandedDaemonOffsets();

// Environment and files.
std::string Environment(const std::string& name);
// The first most bytes of a file named the DOS way (all of it when it is
// shorter), the rest never read; a fault when it cannot be read.
std::string LoadFile(const std::string& path, size_t most);

// Serial line. Open only after the portable code has checked the settings.
void SerialOpen(const SerialSettings& settings);
bool SerialIsOpen();
int SerialWaiting();
std::string SerialRead(int count);
void SerialWrite(const std::string& bytes);
// Throws away what has arrived and not been read.
void SerialDiscardInput();
void SerialClose();

// A signal taken since the last call: nothing, Ctrl+Break, or a request to end.
struct SignalEvent {
    enum class Kind { kNone, kBreak, kTerminate } kind = Kind::kNone;
    int status = 0;  // exit status for kTerminate: 128 + the signal's number
};
SignalEvent TakeSignal();

// True once after the process was stopped and has been resumed.
bool TakeResumed();
// After a resume: the terminal set up again.
void Resume();

// Waits until the monotonic deadline or a signal; with input_wakes also until
// a key or a received byte waits.
void Wait(double deadline, bool input_wakes);

// One line for the trace file (faults, bytes on the wire).
void Trace(const std::string& line);
bool Tracing();

// Called once when the program starts and once when it ends, on every path.
void Start();
void Finish();

}  // namespace platform::backend

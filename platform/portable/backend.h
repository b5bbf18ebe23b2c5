// What each back end supplies to the portable platform code; never included
// outside platform/.
#pragma once

#include <cstddef>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "platform.h"
#include "portable/wall_clock.h"

namespace platform::backend {

// Console: writes text as it comes, unbuffered.
void WriteConsole(const std::string& text);
bool ConsoleIsTerminal();
// Standard error: one line (without its line end), for the cause of a fault.
void WriteError(const std::string& line);
// Whether standard error is the journal: JOURNAL_STREAM names its device and inode.
bool ErrorIsJournal();

// Keyboard: the next key, without waiting; whether standard input is a terminal.
std::optional<int> ReadKey();
bool KeyboardIsTerminal();

// Clock.
double Monotonic();
WallClock& Clock();

// Time daemon feed, as platform.h's OpenClockKeeper, HandDaemonSample and
// HandedDaemonOffsets say; a back end without daemons has no feed open.
ClockKeeper OpenClockKeeper();
void HandDaemonSample(double reading, double offset, int leap);
std::vector<double> HandedDaemonOffsets();

// Environment and files: a variable's value, nothing when it is not set (an
// empty value is set).
std::optional<std::string> EnvironmentValue(const std::string& name);
std::string Environment(const std::string& name);  // "" when not set
std::vector<std::string> EnvironmentNames();
// Whether the machine has /etc/localtime, the zone the C library takes when TZ is not set.
bool HasLocaltimeFile();
// A file named the DOS way: the name this machine knows it by, for what the
// user is told, and its first most bytes (all of it when it is shorter), the
// rest never read. A fault when it cannot be read.
struct LoadedFile {
    std::string name;
    std::string contents;
};
LoadedFile LoadFile(const std::string& path, size_t most);
bool IsFile(const std::string& path);

// State files, as platform.h's ReadStateFile and ReplaceStateFile say.
std::optional<std::string> ReadStateFile(const std::string& path);
std::optional<std::string> ReplaceStateFile(const std::string& directory, const std::string& name,
                                            const std::string& contents);

// One serial port's line as the back end keeps it: a device, its lock and
// what the back end needs of it. Open only after the portable code has
// checked the settings; the other calls only while it is open, but Close,
// Unlock, IsOpen and Device at any time.
class SerialLine {
public:
    SerialLine();
    ~SerialLine();
    SerialLine(const SerialLine&) = delete;
    SerialLine& operator=(const SerialLine&) = delete;

    void Open(const SerialSettings& settings);
    bool IsOpen() const;
    int Waiting();
    std::string Read(int count);
    void Write(const std::string& bytes);
    // Throws away what has arrived and not been read.
    void DiscardInput();
    // Closes the line, if open, and keeps its lock for the next open (see platform.h).
    void Close();
    // Lets go of the lock that the last close kept; nothing when none is kept.
    void Unlock();
    // The open line's device, for the user: its path on the machine; empty when not open.
    std::string Device() const;

    struct State;  // each back end's own

private:
    std::unique_ptr<State> state_;
};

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

// Controls of the simulated machine, for tests only: the logic never sees
// this header. Virtual time moves only when the program waits, and jumps
// straight to the next thing that happens, so that a minute-long run takes
// milliseconds.
#pragma once

#include <optional>
#include <string>
#include <vector>

#include "platform.h"

namespace platform::simulated {

// A fresh machine whose clock reads date ("MM-DD-YYYY") and time
// ("HH:MM:SS") plus hundredths, with nothing in the environment, no files, no
// keys, and a silent modem on COM1 and COM2.
void Reset(const std::string& date = "07-04-1993", const std::string& time = "12:00:00", int hundredths = 0);

// Virtual seconds since Reset, on the monotonic clock.
double Now();

// The environment the program sees. TZ is also the C library's: the simulated machine shows local time
// by the test process's own zone rules, which Reset makes UTC (the machine has no /etc/localtime) and TZ
// sets, and a local time the test gives (Reset's) is read in the zone the machine has when the program
// first reads its clock.
void SetEnvironment(const std::string& name, const std::string& value);
void UnsetEnvironment(const std::string& name);
// A file, named as the program names it (letter case and \ or / do not matter).
void AddFile(const std::string& path, const std::string& contents);

// Input that arrives at a virtual time (seconds since Reset).
void PressKey(double at, int key);
void PressBreak(double at);
void SendTermination(double at, int status);
// The program is stopped at a virtual time for a number of seconds and then
// resumed (SIGSTOP, or Ctrl+Z and fg): nothing of it runs meanwhile.
void Suspend(double at, double seconds);

// Everything written to the console, the clear-screen sequence included.
std::string Console();
// Everything written to standard error.
std::string ErrorOutput();
// Whether the console is a terminal (it is, unless a test says otherwise).
void SetConsoleIsTerminal(bool terminal);
// Whether standard input is a terminal (it is, unless a test says otherwise).
void SetKeyboardIsTerminal(bool terminal);
// Whether standard error is the journal (it is not, unless a test says so).
void SetErrorIsJournal(bool journal);

// A directory where state files can be written; a write into any other fails
// as into one that does not exist.
void AddDirectory(const std::string& path);
// The state file at path ("directory/name"), nothing when there is none; and one the test puts there.
std::optional<std::string> StateFile(const std::string& path);
void AddStateFile(const std::string& path, const std::string& contents);

// Each step of the clock: when (seconds since Reset) and what it read right
// after.
struct ClockSetting {
    double at;
    std::string date;  // MM-DD-YYYY
    std::string time;  // HH:MM:SS.hh
};
std::vector<ClockSetting> ClockSettings();

// The kernel's clock status that ClockMaximumError reads: the maximum error
// in seconds, or nothing for a clock it counts unsynchronised (after Reset).
void SetClockMaximumError(std::optional<double> seconds);
// A time daemon keeps the clock (as VEREVO_CLOCK=sock: or shm: says), fed
// the way keeper says: the program hands it samples, which
// platform::HandedDaemonOffsets gives, and sets no clock.
void KeepTheClockByADaemon(ClockKeeper keeper = ClockKeeper::kDaemonSock);

// Lines the trace file would hold, without their timestamps.
std::vector<std::string> TraceLines();
// Whether the trace is kept (it is after Reset): a fuzz target that feeds
// thousands of bytes a run goes faster without the trace of each.
void SetTracing(bool tracing);
// From now on, writing a trace line that holds text takes seconds of virtual
// time: a slow trace terminal, or the program preempted, at that line.
void StallAtTrace(const std::string& text, double seconds);

// ---- the serial peer

// Bytes that arrive at the program's port at a virtual time, in one read.
void PeerSend(double at, const std::string& bytes);
// Once the program has written `when_written` (after the text that fired the
// previous reply), reply arrives `after` seconds later. Replies fire in the
// order they were given.
void PeerReply(const std::string& when_written, const std::string& reply, double after = 0.01);
// The device goes away at a virtual time: every later use of the port fails.
void PeerHangUp(double at);
// A port that does not exist on this machine.
void RemovePort(int port);

struct SerialWriteRecord {
    double at;
    std::string bytes;
};
std::vector<SerialWriteRecord> SerialWrites();
std::string SerialWritten();     // all the bytes written, in order
bool SerialIsOpenNow();
int SerialOpenCount();

}  // namespace platform::simulated

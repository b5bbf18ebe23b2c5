// The machine as the program sees it: console, keyboard, clock, environment,
// text files, serial line and the process. Two back ends implement these
// declarations: POSIX (library `platform`) for the real program and a
// simulated one (library `platform_sim`) for tests; CMake picks which is linked.
#pragma once

#include <chrono>
#include <cstddef>
#include <cstdint>
#include <functional>
#include <limits>
#include <memory>
#include <optional>
#include <stdexcept>
#include <string>
#include <vector>

namespace platform {

// ---------------------------------------------------------------- faults

// A run-time fault. `what()` is the fault's name as the design names it
// ("Overflow", "File not found"). `Cause()` says in plain words what went
// wrong, naming the file, device or setting as this machine knows it, and
// what to do where that is clear: it is the one line the program writes to
// standard error for the fault, after "verevo: ". `Detail()` is what the
// trace adds to it (the failing call and the system's reason), empty when
// the cause says it all. `Kind()` sorts the faults an operator can act on
// apart, each with an exit status of its own under --fail-exit.
enum class FaultKind {
    kOther,
    kBadSetting,     // a setting (the environment, KX.CNF) that the program cannot take
    kDeviceMissing,  // no device where the settings point, or one that is no serial line
    kDeviceBusy,     // the device is held by another program
    kNoCapability,   // the process may not set the clock it is to set
    kClockRefused,   // the clock refused the new time
};

class Fault : public std::runtime_error {
public:
    Fault(const std::string& name, const std::string& cause, const std::string& detail = "");
    Fault(FaultKind kind, const std::string& name, const std::string& cause, const std::string& detail = "");
    FaultKind Kind() const { return kind_; }
    const std::string& Cause() const { return cause_; }
    const std::string& Detail() const { return detail_; }

private:
    FaultKind kind_ = FaultKind::kOther;
    std::string cause_;
    std::string detail_;
};

// The end of the program with its exit status; thrown by End and caught only
// by RunProgram.
struct ProgramEnd {
    int status;
};

// ---------------------------------------------------------------- numbers

// Reads a number from the start of text: blanks, tabs and line feeds skipped,
// an optional sign, digits with one decimal point and an optional exponent
// (E or D); stops at the first character that cannot continue it; 0 when the
// text holds no number.
double NumberValue(const std::string& text);

// The value of text when it is one to most decimal digits and nothing else
// (no sign, no blank; most up to 9); -1 otherwise.
int32_t DigitsValue(const std::string& text, size_t most);

// Rounds to the nearest integer (halves to even) and raises the "Overflow"
// fault when the result does not fit.
int16_t RoundToInt16(double value);
int32_t RoundToInt32(double value);

// Exact 16- and 32-bit sums and differences; a result outside the type is the
// "Overflow" fault.
int16_t Add16(int32_t a, int32_t b);
int32_t Add32(int64_t a, int64_t b);

// The print form of a single-precision number: a sign position (blank or
// "-"), up to 7 significant digits with no trailing zeros and no 0 before the
// point, and one blank after. Values that 7 digits cannot show in fixed point
// use a mantissa and a signed two-digit exponent: " 1.234568E+07 ".
std::string NumberText(float value);

// ---------------------------------------------------------------- strings

// The characters of text from position start (counted from 1) on, at most
// count of them; empty when start is 0 or past the end.
std::string Mid(const std::string& text, size_t start, size_t count = std::string::npos);

// ---------------------------------------------------------------- console

void Print(const std::string& text);             // no line end
void PrintLine(const std::string& text = "");    // text, then a line end
void PrintNumber(float value);                   // NumberText, no line end
void TabToColumn(int column);                    // blanks up to column (from 1); a line end first if past it
void ClearScreen();

// Lines for whoever runs the program, apart from the console's dialogue:
// "verevo: ", text and a line end on standard error. ErrorLine is a warning;
// ResultLine is the key=value fields that end a call, for a monitor. When
// standard error is the journal (JOURNAL_STREAM names its device and inode),
// each line starts with its priority for the journal: <3> the cause of a
// fault, <4> a warning, <6> a result; and since the console writes partial
// lines to the same stream, the console's line is ended first.
void ErrorLine(const std::string& text);
void ResultLine(const std::string& fields);

// ---------------------------------------------------------------- keyboard

inline constexpr int kEscapeKey = 27;
// A function or cursor key: one key, never taken for Escape.
inline constexpr int kOtherKey = 0x100;

// The next key if one waits, without waiting; nothing otherwise.
std::optional<int> ReadKey();

// Whether standard input is a terminal, where somebody could press a key; a
// service started without one has no keyboard.
bool KeyboardIsTerminal();

// ---------------------------------------------------------------- clock

// Seconds in a day of the clock, of the services' UTC and of the calendar:
// no day of theirs holds a leap second.
inline constexpr int32_t kSecondsPerDay = 86'400;
static_assert(std::chrono::seconds{std::chrono::days{1}}.count() == kSecondsPerDay);

// The clock's present moment: UTC seconds since 01-01-1970 (leap seconds not
// counted) with the fraction, whatever year it reads. The clock keeps UTC;
// local time is only what LocalTimeAt shows of it.
double ClockReading();

// A moment as the machine's zone shows it.
struct LocalTime {
    std::chrono::year_month_day date;
    int hour = 0, minute = 0, second = 0;
    int utc_offset = 0;     // seconds that local time lies ahead of UTC (negative: behind)
    bool daylight = false;  // the offset is larger than the zone's smallest in that year
};

// utc_seconds (its whole second) by the machine's zone rules, as the C
// library reads them: TZ (a zone name, a POSIX string, ":path"), else
// /etc/localtime, else UTC. Any year the C library can hold.
LocalTime LocalTimeAt(double utc_seconds);

// "MM-DD-YYYY" and "HH:MM:SS" of a local time.
std::string DateText(const LocalTime& local);
std::string TimeText(const LocalTime& local);

// Local date "MM-DD-YYYY" and time "HH:MM:SS" of the clock's present moment,
// each from one reading rounded to the nearest second.
std::string ClockDate();
std::string ClockTime();

// What the machine's zone rules come from.
enum class ZoneNaming {
    kNamed,    // TZ names a zone the C library can read (or is empty: UTC), or TZ is unset and /etc/localtime is there
    kNotSet,   // TZ is unset and there is no /etc/localtime: UTC
    kUnknown,  // TZ names no zone on this machine (no such zone file, and no POSIX rule): the C library takes UTC
};
ZoneNaming MachineZone();

// The years of the dates that the clock is stepped to, first and last included.
inline constexpr int kFirstSettableYear = 1980;
inline constexpr int kLastSettableYear = 2099;

// Steps the clock by offset (positive: forward) in one write, whatever it
// reads now: the new time is a fresh reading of the clock plus offset, so
// that no moment between the caller's reading and the step, and no signal,
// can leave the clock on another day. A new time whose UTC date lies
// outside the settable years, or a refusal of the system, is a fault, and
// then nothing is set.
void StepClock(std::chrono::microseconds offset);

// Before a call whose end steps the clock: a fault of kind kNoCapability when
// this process may not set the clock (the system clock without CAP_SYS_TIME
// among the effective capabilities), so that no call is paid for in vain. A
// capability is necessary, not sufficient: the clock may still refuse.
void CheckClockSettable();

// Seconds on a monotonic clock that neither midnight nor a setting of the
// clock moves; the base of every elapsed time.
double MonotonicSeconds();

// The kernel's estimate of how far the operating system's clock may be from
// true time, seconds (not negative); nothing while the kernel counts the
// clock unsynchronised (no time daemon has disciplined it lately, or the
// status cannot be read). Only reads: it needs no privilege, changes nothing,
// and is the same whichever clock VEREVO_CLOCK names.
std::optional<double> ClockMaximumError();

// ---------------------------------------------------------------- time daemon feed

// When VEREVO_CLOCK names a time daemon (sock:PATH or shm:UNIT), the daemon
// keeps the clock: the program hands it a call's estimate as one sample and
// never sets the clock, and StepClock is a fault. Without one no feed is open.

// Who keeps the clock in this run, as VEREVO_CLOCK chose when the program
// started: the program itself (system, virtual) or a time daemon fed
// through chronyd's SOCK socket or the NTP shared-memory segment.
enum class ClockKeeper { kProgram, kDaemonSock, kDaemonShm };

// Who keeps the clock; when a daemon does, the first call opens its socket
// or segment, so that a daemon that is not there is a fault before the call.
ClockKeeper OpenClockKeeper();

// Hands the daemon one sample: when ClockReading gave reading (UTC
// seconds), the service's time was reading + offset seconds
// (positive: the clock is behind); leap is the leap indicator, 0 none, 1 a
// second inserted at the end of the UTC month, 2 one deleted. Nothing when no
// feed is open.
void HandDaemonSample(double reading, double offset, int leap);

// The offsets handed to the daemon so far in this run, oldest first, seconds
// (positive: the clock is behind); empty when no feed is open.
std::vector<double> HandedDaemonOffsets();

// ---------------------------------------------------------------- trace

// One line for the trace file (VEREVO_TRACE), stamped with the monotonic time.
void Trace(const std::string& line);

// ---------------------------------------------------------------- environment

// The value of an environment variable by its exact name; empty when not set.
std::string Environment(const std::string& name);

// The names of the environment's variables, in no particular order.
std::vector<std::string> EnvironmentNames();

// ---------------------------------------------------------------- text files

// Whether path (named the DOS way, as OpenTextFile takes it) is a regular file of this machine.
bool IsFile(const std::string& path);

// Opens a text file for reading under the lowest free file number and returns
// that number. A path may be written the DOS way (backslashes, a drive
// prefix, any letter case). A file that cannot be opened is a fault.
int OpenTextFile(const std::string& path);

// The next comma-separated item of the file; reading past the end is a fault.
std::string ReadItem(int file);

// True when no character is left before the end or a Ctrl-Z.
bool AtEndOfFile(int file);

void CloseFile(int file);

// ---------------------------------------------------------------- state files

// The whole of the file at path (a path as this machine names it, not the
// DOS way); nothing when there is no such file. A file that is there and
// cannot be read is a fault.
std::optional<std::string> ReadStateFile(const std::string& path);

// Puts contents into the file name of directory in one move: a temporary
// file of the directory written, then renamed over the old, so that a reader
// sees the old file or the new, never a part of either. The file may be read
// by whoever may read the directory. Nothing when it is done; otherwise why
// not, naming the call that failed ("open: Permission denied"), and the old
// file is left as it was.
std::optional<std::string> ReplaceStateFile(const std::string& directory, const std::string& name,
                                            const std::string& contents);

// ---------------------------------------------------------------- serial line

enum class Parity { kNone, kEven, kOdd };

// How a serial port is opened. Every field is the caller's to set: the zero
// values open nothing.
struct SerialSettings {
    int port = 0;             // 1 for COM1, 2 for COM2; any other number is refused at the open
    int speed = 0;            // bits per second, one of the standard rates (50 to 38400)
    Parity parity = Parity::kNone;
    int data_bits = 0;        // 5 to 8
    int stop_bits = 0;        // 1 or 2
    int receive_buffer = 0;   // bytes that may wait unread before the overflow fault; at least 1
    int transmit_buffer = 0;  // bytes; at least 1
    int cts_wait_ms = 0;      // milliseconds a write waits for Clear To Send: only 0, never, is honoured
    int dsr_wait_ms = 0;      // milliseconds the open waits for Data Set Ready: only 0, never, is honoured
};

// One serial port of the program: COM1 or COM2 with its settings, every
// byte in both directions written to the trace. A port is one object that the
// program holds and hands to what uses it; two objects may be open at once on
// two devices, each with its own lock and its own bytes. The end of the
// program (RunProgram) closes every port still open and lets its lock go,
// and so does a port's destruction.
class SerialPort {
public:
    SerialPort();
    ~SerialPort();
    SerialPort(const SerialPort&) = delete;
    SerialPort& operator=(const SerialPort&) = delete;

    // Opens COM1 or COM2 with its settings; a port other than 1 or 2, a
    // device that is missing or held by another program (another port of
    // this one included), or a setting that the line cannot honour is a
    // fault, and so is opening this object while it is open.
    void Open(const SerialSettings& settings);

    bool IsOpen() const;

    // Received bytes waiting to be read; 0 when none. More than the receive
    // buffer of the settings waiting is the overflow fault, and a line
    // that has failed or gone away is a fault.
    int Waiting();

    // Reads up to count of the bytes that Waiting counted (0 gives the
    // empty string).
    std::string Read(int count);

    // Sends text unchanged, alone or followed by a carriage return.
    void Write(const std::string& text);
    void WriteLine(const std::string& text);

    // Throws away what has arrived and not been read.
    void DiscardInput();

    // Lets pending output drain for a bounded time, then drops DTR and RTS and
    // closes the port; nothing when it is not open. The device's lock stays
    // this port's, so that a list of numbers holds its line through the
    // pauses between the calls: its next open of the same device keeps it, an
    // open of another device takes that one's lock before it lets this one
    // go, and Unlock or the end of the program lets it go.
    void Close();

    // Lets go of the lock that Close kept; nothing while the port is open or
    // when no lock is kept.
    void Unlock();

    // The open port's device as the machine names it ("/dev/ttyUSB0"), for
    // what the program tells the user; empty when the port is not open.
    std::string Device() const;

    struct State;  // the port's line and the bytes taken from it, the platform's own

private:
    std::unique_ptr<State> state_;
};

// ---------------------------------------------------------------- process

// Ends the program with an exit status: never returns.
[[noreturn]] void End(int status);

// The handlers below carry what they work on with them (a lambda's
// captures), so that no caller keeps its state in a static to reach it. None
// runs from a signal: a signal is only noted, and each handler runs on the
// program's thread at a step boundary, where anything may be done.

// Arms the periodic tick: handler runs on the program's thread at the first
// step boundary after each period (seconds on the monotonic clock) elapses.
void ArmTick(double period_seconds, std::function<void()> handler);

// Arms the error trap: from now on every fault runs handler with the fault,
// and the handler ends the program. Every fault writes "verevo: " and its
// cause as one line to standard error: after the handler's text once the trap
// is armed; before, as the whole report, and the program ends with status 255.
void ArmErrorTrap(std::function<void(const Fault& fault)> handler);

// Arms the break handler: from now on Ctrl+Break runs handler after "*Break*"
// is printed; the program then ends with status 0.
void ArmBreak(std::function<void()> handler);

// A step boundary of the logic: acts on Ctrl+Break ("*Break*", status 0), on
// a terminating signal (status 128 + its number), on a request to stop
// (Ctrl+Z: the terminal is given back until the resume) and on a tick that
// is due.
void Step();

// True once after each time the program was stopped and resumed (job
// control, SIGSTOP): the bytes that waited in the port meanwhile have been
// thrown away, and whatever was read before belongs to a moment long past.
bool WasSuspended();

// Blocks until the monotonic deadline, a due tick or a signal, whichever
// comes first. Keys and received bytes do not end it.
void SleepUntil(double deadline);

// Blocks until a received byte or a key waits, a tick falls due, a signal
// arrives or the monotonic deadline (seconds) passes. Returns at once if one
// of them is already there.
void WaitForInput(double deadline = std::numeric_limits<double>::infinity());

// Runs the program's body under the one place that ends the program: closes
// every serial port still open and lets go of every port's lock, closes the
// files and restores the terminal on every path, and returns the exit status
// (0 when body returns).
int RunProgram(const std::function<void()>& body);

}  // namespace platform

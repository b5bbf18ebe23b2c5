// COM1 and COM2 as the serial devices named by VEREVO_COM1 and VEREVO_COM2:
// raw 8-bit bytes, carrier detect ignored, no flow control, DTR and RTS
// raised, the port held for this program alone.
#include "posix/serial.h"

#include <fcntl.h>
#include <poll.h>
#include <sys/file.h>
#include <sys/ioctl.h>
#include <termios.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <memory>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "portable/backend.h"
#include "platform.h"
#include "posix/system_reason.h"
#include "posix/uucp_lock.h"

namespace platform::backend {

// One line: its descriptor, its device, the lock it holds, the settings it found, and the lock its last close
// kept for the next open (a list of numbers holds its line through the pauses between the calls).
struct SerialLine::State {
    int fd = -1;
    std::string device;
    std::string lock;       // the UUCP lock file held while open; empty when none is
    termios original{};
    std::string kept_lock;  // the lock the last close left; empty when none is kept
};

}  // namespace platform::backend

namespace platform::posix {
namespace {

using Line = backend::SerialLine::State;

// How long the end of the program lets pending output leave.
constexpr double kDrainLimit = 2.0;
// How long a write may wait for room in the output buffer.
constexpr double kWriteLimit = 5.0;

// Every line there is, open or keeping its lock: a wait watches the open ones, and no line takes a lock that
// another of this program's lines holds.
std::vector<Line*> every_line;

constexpr const char* kGoneAway = "the line has gone away (hang-up or device removed)";

[[noreturn]] void LineFault(const Line& line, const std::string& call, int error) {
    // A terminal device answers EIO once its far side has hung up or gone.
    const std::string what = error == EIO ? kGoneAway : SystemReason(error);
    throw Fault("Device I/O error", line.device + ": " + what, SystemReason(call, error));
}

speed_t SpeedConstant(int speed) {
    switch (speed) {
        case 50: return B50;
        case 75: return B75;
        case 110: return B110;
        case 134: return B134;
        case 150: return B150;
        case 200: return B200;
        case 300: return B300;
        case 600: return B600;
        case 1200: return B1200;
        case 1800: return B1800;
        case 2400: return B2400;
        case 4800: return B4800;
        case 9600: return B9600;
        case 19200: return B19200;
        case 38400: return B38400;
        default: return 0;
    }
}

tcflag_t DataBitsFlag(int bits) {
    switch (bits) {
        case 5: return CS5;
        case 6: return CS6;
        case 7: return CS7;
        default: return CS8;
    }
}

void SetModemLines(Line& port, int request) {
    int lines = TIOCM_DTR | TIOCM_RTS;
    // A pseudo-terminal has no modem lines and says so; any other refusal is real.
    if (ioctl(port.fd, request, &lines) != 0 && errno != ENOTTY && errno != EINVAL) {
        LineFault(port, "ioctl(modem lines)", errno);
    }
}

// tcsetattr at once, tried again whenever a signal interrupts it: 0, or the
// errno value of the refusal.
int SetAttributes(const Line& port, const termios& attributes) {
    while (tcsetattr(port.fd, TCSANOW, &attributes) != 0) {
        if (errno != EINTR) return errno;
    }
    return 0;
}

void ApplySettings(Line& port, const SerialSettings& settings) {
    const speed_t speed = SpeedConstant(settings.speed);
    if (speed == 0) {
        throw Fault("Bad file name", "serial speed " + std::to_string(settings.speed) + " is not one the line knows");
    }
    if (tcgetattr(port.fd, &port.original) != 0) LineFault(port, "tcgetattr", errno);
    termios raw = port.original;
    cfmakeraw(&raw);  // no translation either way, no line-feed insertion, no echo
    raw.c_cflag &= static_cast<tcflag_t>(~(CSIZE | PARENB | PARODD | CSTOPB | CRTSCTS));
    raw.c_cflag |= DataBitsFlag(settings.data_bits) | CLOCAL | CREAD;
    if (settings.parity != Parity::kNone) raw.c_cflag |= PARENB;
    if (settings.parity == Parity::kOdd) raw.c_cflag |= PARODD;
    if (settings.stop_bits == 2) raw.c_cflag |= CSTOPB;
    raw.c_iflag &= static_cast<tcflag_t>(~(IXON | IXOFF | IXANY));
    raw.c_cc[VMIN] = 0;
    raw.c_cc[VTIME] = 0;
    cfsetispeed(&raw, speed);
    cfsetospeed(&raw, speed);
    if (const int error = SetAttributes(port, raw); error != 0) LineFault(port, "tcsetattr", error);
    // tcsetattr succeeds when any one change took: check that the line really runs at the speed.
    termios applied{};
    if (tcgetattr(port.fd, &applied) != 0) LineFault(port, "tcgetattr", errno);
    if (cfgetospeed(&applied) != speed || (applied.c_cflag & CSIZE) != DataBitsFlag(settings.data_bits)) {
        throw Fault("Bad file name", "the line " + port.device + " refused its settings");
    }
    // Some drivers drop DTR and RTS when the settings change: raise them afterwards.
    SetModemLines(port, TIOCMBIS);
}

// Gives up exclusive use, closes the device (which releases the flock), then
// removes the UUCP lock that the port holds: the end of every open, whether
// it was finished or failed half-way. Exclusive use outlives the descriptor
// while anything else holds the terminal open (the far end of a
// pseudo-terminal may), and would refuse the next open by any user but root.
void ReleasePort(Line& port) {
    if (port.fd >= 0) {
        ioctl(port.fd, TIOCNXCL);
        close(port.fd);
    }
    ReleaseUucpLock(std::exchange(port.lock, ""));
    port.fd = -1;
    port.device.clear();
}

// Everything written leaves before the port closes: output drains for a
// bounded time, and only what is still unsent at the bound is thrown away.
// (A pseudo-terminal reports nothing queued while the other end has not yet
// read it, and flushing it would throw that away: so flush only at the bound.)
void DrainOutput(const Line& port) {
    const double limit = backend::Monotonic() + kDrainLimit;
    int queued = 0;
    while (ioctl(port.fd, TIOCOUTQ, &queued) == 0 && queued > 0) {
        if (backend::Monotonic() >= limit) {
            tcflush(port.fd, TCOFLUSH);
            backend::Trace("close: " + std::to_string(queued) + " bytes still unsent at the drain limit, discarded");
            return;
        }
        poll(nullptr, 0, 10);
    }
}

void ClosePort(Line& port) {
    DrainOutput(port);
    int lines = TIOCM_DTR | TIOCM_RTS;
    ioctl(port.fd, TIOCMBIC, &lines);
    if (const int error = SetAttributes(port, port.original); error != 0) {
        backend::Trace(SystemReason("close: restoring the settings of " + port.device + ": tcsetattr", error));
    }
    port.kept_lock = std::exchange(port.lock, "");
    ReleasePort(port);
}

void ReleaseKeptLock(Line& port) { ReleaseUucpLock(std::exchange(port.kept_lock, "")); }

// Whether another of this program's lines holds the lock at path, open or kept. The lock file cannot tell:
// it holds this process's id, which TakeUucpLock takes for a lock left by an earlier process of that id.
bool HeldByAnotherLine(const Line& port, const std::string& path) {
    return std::any_of(every_line.begin(), every_line.end(), [&](const Line* other) {
        return other != &port && (other->lock == path || other->kept_lock == path);
    });
}

// The UUCP lock for an open of device: the kept one when it is this device's, so that the device is never
// without it; otherwise this device's own, taken before the kept one is let go.
std::string LockFor(Line& port, const std::string& device) {
    const std::string named = Environment("VEREVO_LOCK_DIR");
    const std::string directory = named.empty() ? kUucpLockDirectory : named;
    const std::string path = UucpLockPath(device, directory);
    if (!port.kept_lock.empty() && port.kept_lock == path) {
        backend::Trace("the lock " + port.kept_lock + " held since the last close");
        return std::exchange(port.kept_lock, "");
    }
    if (HeldByAnotherLine(port, path)) {
        throw Fault(FaultKind::kDeviceBusy, "Device unavailable",
                    device + ": in use by another port of this program (lock " + path + ")");
    }
    std::string lock = TakeUucpLock(device, directory);
    ReleaseKeptLock(port);
    return lock;
}

// A port's device, and where its name came from, for a fault that says what to change.
struct Device {
    std::string path;
    std::string source;  // "from VEREVO_COM1", or "the default; set VEREVO_COM1"
};

// The device of COMn: VEREVO_COMn, or /dev/ttySn-1 when it is not set; none (an empty path) when it is set
// empty, as a configuration that names no device yet leaves it.
Device DeviceOf(int number) {
    const std::string variable = "VEREVO_COM" + std::to_string(number);
    const std::optional<std::string> named = backend::EnvironmentValue(variable);
    if (!named) return {"/dev/ttyS" + std::to_string(number - 1), "the default; set " + variable};
    return {*named, "from " + variable};
}

}  // namespace

std::vector<int> SerialDescriptors() {
    std::vector<int> descriptors;
    for (const Line* line : every_line) {
        if (line->fd >= 0) descriptors.push_back(line->fd);
    }
    return descriptors;
}

std::string PortDevice(int number) { return DeviceOf(number).path; }

}  // namespace platform::posix

namespace platform::backend {

SerialLine::SerialLine() : state_(std::make_unique<State>()) { posix::every_line.push_back(state_.get()); }

// A line's end closes it and lets its lock go, as the end of the program does.
SerialLine::~SerialLine() {
    Close();
    Unlock();
    std::erase(posix::every_line, state_.get());
}

void SerialLine::Open(const SerialSettings& settings) {
    State& port = *state_;
    const posix::Device device = posix::DeviceOf(settings.port);
    if (device.path.empty()) {
        const std::string variable = "VEREVO_COM" + std::to_string(settings.port);
        throw Fault(FaultKind::kDeviceMissing, "Device unavailable",
                    "COM" + std::to_string(settings.port) + " has no device: " + variable +
                        " is empty; set it to the modem's serial device, such as /dev/ttyUSB0 (ls -l "
                        "/dev/serial/by-id/ names the devices plugged in)");
    }
    port.lock = posix::LockFor(port, device.path);
    port.device = device.path;

    port.fd = open(port.device.c_str(), O_RDWR | O_NOCTTY | O_NONBLOCK | O_CLOEXEC);
    if (port.fd < 0) {
        const int error = errno;
        posix::ReleasePort(port);
        // No device there, or one that is gone; a device that another program holds is busy.
        const FaultKind kind = error == EBUSY ? FaultKind::kDeviceBusy
                               : error == ENOENT || error == ENODEV || error == ENXIO ? FaultKind::kDeviceMissing
                                                                                       : FaultKind::kOther;
        throw Fault(kind, "Device unavailable",
                    device.path + ": " + posix::SystemReason(error) + " (COM" + std::to_string(settings.port) +
                        ", " + device.source + ")",
                    posix::SystemReason("open", error));
    }
    try {
        if (!isatty(port.fd)) {
            throw Fault(FaultKind::kDeviceMissing, "Device unavailable", port.device + ": not a serial device");
        }
        if (flock(port.fd, LOCK_EX | LOCK_NB) != 0) {
            throw Fault(FaultKind::kDeviceBusy, "Device unavailable", port.device + ": held by another program",
                        posix::SystemReason("flock", errno));
        }
        if (ioctl(port.fd, TIOCEXCL) != 0) posix::LineFault(port, "ioctl(TIOCEXCL)", errno);
        posix::ApplySettings(port, settings);
        // What waited in the port before it was opened (a modem's results from an earlier session) is not
        // this call's: a new port starts with an empty receive buffer.
        if (tcflush(port.fd, TCIFLUSH) != 0) posix::LineFault(port, "tcflush", errno);
    } catch (...) {
        posix::ReleasePort(port);
        throw;
    }
}

bool SerialLine::IsOpen() const { return state_->fd >= 0; }

int SerialLine::Waiting() {
    const State& port = *state_;
    int waiting = 0;
    if (ioctl(port.fd, FIONREAD, &waiting) != 0) posix::LineFault(port, "ioctl(FIONREAD)", errno);
    if (waiting > 0) return waiting;
    // Nothing waits: find out whether the line is still there at all.
    pollfd fd{port.fd, POLLIN, 0};
    if (poll(&fd, 1, 0) > 0 && (fd.revents & (POLLHUP | POLLERR | POLLNVAL)) != 0) {
        throw Fault("Device I/O error", port.device + ": " + posix::kGoneAway);
    }
    return 0;
}

std::string SerialLine::Read(int count) {
    std::string bytes(static_cast<size_t>(count), '\0');
    for (;;) {
        const ssize_t n = read(state_->fd, bytes.data(), bytes.size());
        if (n >= 0) {
            bytes.resize(static_cast<size_t>(n));
            return bytes;
        }
        if (errno == EAGAIN) return "";
        if (errno != EINTR) posix::LineFault(*state_, "read", errno);
    }
}

void SerialLine::Write(const std::string& bytes) {
    const State& port = *state_;
    const double limit = Monotonic() + posix::kWriteLimit;
    size_t done = 0;
    while (done < bytes.size()) {
        const ssize_t n = write(port.fd, bytes.data() + done, bytes.size() - done);
        if (n > 0) {
            done += static_cast<size_t>(n);
            continue;
        }
        if (n < 0 && errno != EAGAIN && errno != EINTR) posix::LineFault(port, "write", errno);
        if (Monotonic() > limit) throw Fault("Device timeout", port.device + ": what is written does not drain");
        pollfd fd{port.fd, POLLOUT, 0};
        poll(&fd, 1, 10);
    }
}

void SerialLine::DiscardInput() {
    if (tcflush(state_->fd, TCIFLUSH) != 0) posix::LineFault(*state_, "tcflush", errno);
}

void SerialLine::Close() {
    if (IsOpen()) posix::ClosePort(*state_);
}

void SerialLine::Unlock() {
    if (!IsOpen()) posix::ReleaseKeptLock(*state_);
}

std::string SerialLine::Device() const { return state_->device; }

}  // namespace platform::backend

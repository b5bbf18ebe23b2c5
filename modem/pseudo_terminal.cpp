// The pseudo-terminal of the emulator, and the computer's opens, closes and line settings on it.
#include "pseudo_terminal.h"

#include <fcntl.h>
#include <poll.h>
#include <sys/inotify.h>
#include <termios.h>
#include <unistd.h>

#include <cstdlib>
#include <utility>

namespace modem {
namespace {

// The speeds a termios line can be set to, in bit/s.
constexpr std::pair<speed_t, int> kSpeeds[] = {
    {B50, 50},         {B75, 75},         {B110, 110},       {B134, 134},       {B150, 150},
    {B200, 200},       {B300, 300},       {B600, 600},       {B1200, 1200},     {B1800, 1800},
    {B2400, 2400},     {B4800, 4800},     {B9600, 9600},     {B19200, 19200},   {B38400, 38400},
    {B57600, 57600},   {B115200, 115200}, {B230400, 230400}, {B460800, 460800}, {B921600, 921600},
};

int DataBits(tcflag_t cflag) {
    switch (cflag & CSIZE) {
        case CS5: return 5;
        case CS6: return 6;
        case CS7: return 7;
        default: return 8;
    }
}

}  // namespace

PseudoTerminal::PseudoTerminal() {
    master_ = posix_openpt(O_RDWR | O_NOCTTY | O_NONBLOCK | O_CLOEXEC);
    char name[128];
    if (master_ < 0 || grantpt(master_) != 0 || unlockpt(master_) != 0 || ptsname_r(master_, name, sizeof name) != 0) {
        return;
    }
    slave_ = name;
    // Opening the slave side wakes nobody who polls the master: the kernel
    // lifts the master's hang-up without a wake-up, so a poll on the master
    // alone sees the open only when the computer's first bytes come, and those
    // would be taken before the open. The file-system notices of the slave's
    // device node come the moment it is opened or closed.
    watch_ = inotify_init1(IN_NONBLOCK | IN_CLOEXEC);
    if (watch_ >= 0 && inotify_add_watch(watch_, slave_.c_str(), IN_OPEN | IN_CLOSE) < 0) {
        close(watch_);
        watch_ = -1;
    }
}

PseudoTerminal::~PseudoTerminal() {
    if (watch_ >= 0) close(watch_);
    if (master_ >= 0) close(master_);
}

PseudoTerminal::Changes PseudoTerminal::TakeChanges(bool was_open) {
    Changes changes;
    int holders = was_open ? 1 : 0;  // files open on the computer's side, as the notices tell
    alignas(inotify_event) char buffer[4096];
    ssize_t length;
    while ((length = read(watch_, buffer, sizeof buffer)) > 0) {
        for (ssize_t at = 0; at < length;) {
            const auto* event = reinterpret_cast<const inotify_event*>(buffer + at);
            if ((event->mask & IN_OPEN) != 0) {
                ++holders;
                ++changes.opens;
                if (!was_open || changes.closed) changes.opened = true;
            }
            if ((event->mask & IN_CLOSE) != 0 && holders > 0 && --holders == 0) changes.closed = true;
            at += static_cast<ssize_t>(sizeof(inotify_event) + event->len);
        }
    }
    return changes;
}

std::string PseudoTerminal::Read() {
    std::string bytes;
    char buffer[256];
    ssize_t length;
    while ((length = read(master_, buffer, sizeof buffer)) > 0) bytes.append(buffer, static_cast<size_t>(length));
    return bytes;
}

bool PseudoTerminal::Closed() const {
    // The master hangs up from the last close of the slave until its next open.
    pollfd fd{master_, 0, 0};
    return poll(&fd, 1, 0) == 1 && (fd.revents & POLLHUP) != 0;
}

double PseudoTerminal::CharacterTime() const {
    termios line{};
    // On the master, the slave's settings: those the computer made.
    if (tcgetattr(master_, &line) != 0) return 0;
    const speed_t speed = cfgetospeed(&line);
    for (const auto& [constant, bits_per_second] : kSpeeds) {
        if (constant != speed) continue;
        const int bits = 1 + DataBits(line.c_cflag) + ((line.c_cflag & PARENB) != 0 ? 1 : 0) +
                         ((line.c_cflag & CSTOPB) != 0 ? 2 : 1);
        return static_cast<double>(bits) / bits_per_second;
    }
    return 0;
}

bool PseudoTerminal::DiscardUnread() {
    // What is left unread lies in the slave's input: open it briefly and
    // flush that. (A flush from the master must set the slave's settings
    // again, which would undo those of a program opening the port meanwhile.)
    const int fd = open(slave_.c_str(), O_RDWR | O_NOCTTY | O_NONBLOCK | O_CLOEXEC);
    if (fd >= 0) {
        tcflush(fd, TCIFLUSH);
        close(fd);
    }
    // One open of those noticed is the emulator's own. Two opens in a row
    // make one notice, so a program that opened the port while the emulator
    // had it is told rather by the master, which does not hang up at this close.
    return TakeChanges(false).opens > (fd >= 0 ? 1 : 0) || !Closed();
}

}  // namespace modem

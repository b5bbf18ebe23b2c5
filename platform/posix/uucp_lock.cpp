// UUCP lock files in HDB form, taken atomically: the whole lock is written to
// a temporary file in the lock directory and then linked to its name, so that
// no other program ever reads a half-written lock of ours.
#include "posix/uucp_lock.h"

#include <fcntl.h>
#include <signal.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <charconv>
#include <cmath>
#include <cstdio>
#include <ctime>
#include <filesystem>
#include <optional>

#include "portable/backend.h"
#include "platform.h"
#include "posix/system_reason.h"

namespace platform::posix {
namespace {

// A lock that holds no process id may be one that another program is still
// writing in place; only when it is older than this (seconds, either way, so
// that a clock set back does not keep it fresh) is it taken for stale.
constexpr double kWritingGrace = 5.0;
// Rounds of removing a stale lock and linking ours before giving up.
constexpr int kAttempts = 3;

// The process id that the contents of a lock name: blanks, digits, and a line
// end; nothing for anything else.
std::optional<long> LockOwner(const std::string& contents) {
    const size_t first = contents.find_first_not_of(' ');
    if (first == std::string::npos) return std::nullopt;
    long pid = 0;
    const char* end = contents.data() + contents.size();
    const auto [rest, error] = std::from_chars(contents.data() + first, end, pid);
    if (error != std::errc{} || pid <= 0 || std::string_view(rest, end).find_first_not_of(" \n") != std::string::npos) {
        return std::nullopt;
    }
    return pid;
}

// The lock file as it stands in the directory.
struct LockFile {
    enum class Kind { kMissing, kRegular, kNotAFile } kind;
    std::string contents;  // kRegular: at most a lock's worth, empty when it cannot be read
    std::string what;      // kNotAFile: what stands there instead, for the trace
};

// What a file of this mode is, in words: anything but a regular file.
std::string KindOf(mode_t mode) {
    if (S_ISFIFO(mode)) return "a FIFO";
    if (S_ISLNK(mode)) return "a symbolic link";
    if (S_ISDIR(mode)) return "a directory";
    if (S_ISCHR(mode)) return "a character device";
    if (S_ISBLK(mode)) return "a block device";
    if (S_ISSOCK(mode)) return "a socket";
    return "something of another kind";
}

// The lock directory is writable by every local user: what stands under a
// lock's name may be a FIFO that would block an open for ever, a link to a
// file of someone else's, or a device whose open acts. It is looked at before
// the open, and the open neither follows a link nor waits; the descriptor is
// checked again in case the name changed in between.
LockFile ReadLock(const std::string& path) {
    struct stat info{};
    if (lstat(path.c_str(), &info) != 0) {
        if (errno == ENOENT) return {LockFile::Kind::kMissing, "", ""};
        // A lock that cannot even be looked at is there all the same, with no readable owner.
        return {LockFile::Kind::kRegular, "", ""};
    }
    if (!S_ISREG(info.st_mode)) return {LockFile::Kind::kNotAFile, "", KindOf(info.st_mode)};
    const int fd = open(path.c_str(), O_RDONLY | O_NONBLOCK | O_NOFOLLOW | O_NOCTTY | O_CLOEXEC);
    if (fd < 0) {
        if (errno == ENOENT) return {LockFile::Kind::kMissing, "", ""};
        if (errno == ELOOP) return {LockFile::Kind::kNotAFile, "", KindOf(S_IFLNK)};
        return {LockFile::Kind::kRegular, "", ""};  // as above
    }
    if (fstat(fd, &info) != 0 || !S_ISREG(info.st_mode)) {
        close(fd);
        return {LockFile::Kind::kNotAFile, "", KindOf(info.st_mode)};
    }
    // A lock holds ten characters and a line end; a file longer than this is no lock of the HDB form.
    char buffer[64];
    const ssize_t n = read(fd, buffer, sizeof buffer);
    close(fd);
    return {LockFile::Kind::kRegular, std::string(buffer, static_cast<size_t>(std::max<ssize_t>(n, 0))), ""};
}

// What a lock that is already there says about its owner.
struct Holder {
    enum class State { kGone, kLive, kStale, kNotAFile } state;
    std::string who;  // for the trace
};

Holder Examine(const std::string& path) {
    const LockFile lock = ReadLock(path);
    if (lock.kind == LockFile::Kind::kMissing) return {Holder::State::kGone, ""};
    // Nothing but a regular file is a lock that could be judged stale and removed; nor is it safe to take the
    // port beside it, since another program may read it as a lock: the port is in use.
    if (lock.kind == LockFile::Kind::kNotAFile) return {Holder::State::kNotAFile, lock.what};
    if (const std::optional<long> pid = LockOwner(lock.contents)) {
        const std::string who = "process " + std::to_string(*pid);
        // Our own id is a lock left by an earlier process that had it.
        if (*pid == getpid()) return {Holder::State::kStale, who + " (this one)"};
        if (kill(static_cast<pid_t>(*pid), 0) == 0 || errno == EPERM) return {Holder::State::kLive, who};
        return {Holder::State::kStale, who + ", which has ended"};
    }
    struct stat info{};
    if (lstat(path.c_str(), &info) != 0) return {Holder::State::kGone, ""};
    const double age = std::difftime(std::time(nullptr), info.st_mtime);
    if (std::abs(age) > kWritingGrace) return {Holder::State::kStale, "no process (contents not a process id)"};
    return {Holder::State::kLive, "a program that is still writing it (contents not yet a process id)"};
}

void CannotWrite(const std::string& directory, const std::string& reason) {
    backend::Trace("no UUCP lock: the lock directory " + directory + " cannot be written (" + reason +
                   "); the port is still held by flock and TIOCEXCL");
}

// The lock's contents in a new file of the directory; its path, or empty when it cannot be written.
std::string WriteTemporary(const std::string& directory) {
    std::string path = directory + "/LTMP.XXXXXX";
    const int fd = mkostemp(path.data(), O_CLOEXEC);
    if (fd < 0) {
        CannotWrite(directory, SystemReason("mkstemp", errno));
        return "";
    }
    const std::string content = UucpLockContent(getpid());
    bool written = fchmod(fd, 0644) == 0 &&  // others must read the id to judge the lock
                   write(fd, content.data(), content.size()) == static_cast<ssize_t>(content.size());
    const int error = errno;
    written = close(fd) == 0 && written;
    if (!written) {
        unlink(path.c_str());
        CannotWrite(directory, SystemReason("write " + path, error));
        return "";
    }
    return path;
}

}  // namespace

std::string UucpLockName(const std::string& device) {
    std::error_code error;
    std::filesystem::path resolved = std::filesystem::weakly_canonical(device, error);
    if (error) resolved = std::filesystem::path(device).lexically_normal();
    const std::string text = resolved.string();
    // A device outside /dev has no path below it: its base name stands in, so
    // two such devices of the same base name share one lock and refuse each other.
    std::string name = text.starts_with("/dev/") ? text.substr(5) : resolved.filename().string();
    std::replace(name.begin(), name.end(), '/', '_');
    return "LCK.." + name;
}

std::string UucpLockPath(const std::string& device, const std::string& directory) {
    return directory + "/" + UucpLockName(device);
}

std::string UucpLockContent(long pid) {
    char text[32];
    std::snprintf(text, sizeof text, "%10ld\n", pid);
    return text;
}

std::string TakeUucpLock(const std::string& device, const std::string& directory) {
    const std::string path = UucpLockPath(device, directory);
    const std::string temporary = WriteTemporary(directory);
    if (temporary.empty()) return "";
    struct Remove {
        const std::string& path;
        ~Remove() { unlink(path.c_str()); }
    } remove{temporary};

    for (int attempt = 0; attempt < kAttempts; ++attempt) {
        if (link(temporary.c_str(), path.c_str()) == 0) return path;
        if (errno != EEXIST) {
            CannotWrite(directory, SystemReason("link " + path, errno));
            return "";
        }
        const Holder holder = Examine(path);
        if (holder.state == Holder::State::kNotAFile) {
            throw Fault(FaultKind::kDeviceBusy, "Device unavailable",
                        device + ": locked, its lock " + path + " is " + holder.who + ", not a regular file");
        }
        if (holder.state == Holder::State::kLive) {
            throw Fault(FaultKind::kDeviceBusy, "Device unavailable", device + ": in use by " + holder.who + " (lock " + path + ")");
        }
        if (holder.state == Holder::State::kStale) {
            backend::Trace("removing the stale lock " + path + " of " + holder.who);
            // Two programs that both find it stale may both take it; the port's flock settles that race.
            if (unlink(path.c_str()) != 0 && errno != ENOENT) {
                CannotWrite(directory, SystemReason("unlink " + path, errno));
                return "";
            }
        }
    }
    throw Fault(FaultKind::kDeviceBusy, "Device unavailable", device + ": its lock " + path + " keeps changing hands");
}

void ReleaseUucpLock(const std::string& path) {
    if (path.empty()) return;
    const LockFile lock = ReadLock(path);
    if (lock.kind == LockFile::Kind::kRegular && LockOwner(lock.contents) == getpid()) unlink(path.c_str());
}

}  // namespace platform::posix

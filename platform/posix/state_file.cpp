// The files that outlive a run, in the directory that keeps them: read whole,
// and replaced in one rename so that no reader meets half a file.
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdlib>
#include <string>

#include "portable/backend.h"
#include "posix/system_reason.h"

namespace platform::backend {
namespace {

// What a reader of the directory may do with the file: read it, whatever the process's umask.
constexpr mode_t kReadableByAll = 0644;

bool WriteWhole(int fd, const std::string& text) {
    size_t done = 0;
    while (done < text.size()) {
        const ssize_t n = write(fd, text.data() + done, text.size() - done);
        if (n > 0) {
            done += static_cast<size_t>(n);
        } else if (n < 0 && errno == EINTR) {
            continue;
        } else {
            if (n == 0) errno = EIO;  // a write that takes nothing and says no error would be tried for ever
            return false;
        }
    }
    return true;
}

}  // namespace

std::optional<std::string> ReadStateFile(const std::string& path) {
    const int fd = open(path.c_str(), O_RDONLY | O_NOCTTY | O_CLOEXEC | O_NONBLOCK);
    if (fd < 0 && errno == ENOENT) return std::nullopt;
    if (fd < 0) {
        throw Fault("Permission denied", path + ": " + posix::SystemReason(errno), posix::SystemReason("open", errno));
    }
    std::string contents;
    char buffer[4096];
    for (;;) {
        const ssize_t n = read(fd, buffer, sizeof buffer);
        if (n > 0) {
            contents.append(buffer, static_cast<size_t>(n));
        } else if (n == 0) {
            break;
        } else if (errno != EINTR) {
            const int error = errno;
            close(fd);
            throw Fault("Device I/O error", path + ": " + posix::SystemReason(error),
                        posix::SystemReason("read", error));
        }
    }
    close(fd);
    return contents;
}

std::optional<std::string> ReplaceStateFile(const std::string& directory, const std::string& name,
                                            const std::string& contents) {
    std::string temporary = directory + "/." + name + ".XXXXXX";
    const int fd = mkostemp(temporary.data(), O_CLOEXEC);
    if (fd < 0) return posix::SystemReason("open", errno);
    // The first call that failed, and its errno.
    const char* failed = nullptr;
    int error = 0;
    const auto check = [&failed, &error](bool done, const char* call) {
        if (!done && failed == nullptr) {
            failed = call;
            error = errno;
        }
    };
    check(fchmod(fd, kReadableByAll) == 0, "fchmod");
    if (failed == nullptr) check(WriteWhole(fd, contents), "write");
    // The rename must not make a file whose contents a crash could still lose.
    if (failed == nullptr) check(fsync(fd) == 0, "fsync");
    check(close(fd) == 0, "close");
    if (failed == nullptr) check(rename(temporary.c_str(), (directory + "/" + name).c_str()) == 0, "rename");
    if (failed == nullptr) return std::nullopt;
    unlink(temporary.c_str());
    return posix::SystemReason(failed, error);
}

}  // namespace platform::backend

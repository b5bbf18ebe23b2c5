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
#include "posix/whole_io.h"

namespace platform::backend {
namespace {

// What a reader of the directory may do with the file: read it, whatever the process's umask.
constexpr mode_t kReadableByAll = 0644;

}  // namespace

std::optional<std::string> ReadStateFile(const std::string& path) {
    const int fd = open(path.c_str(), O_RDONLY | O_NOCTTY | O_CLOEXEC | O_NONBLOCK);
    if (fd < 0 && errno == ENOENT) return std::nullopt;
    if (fd < 0) {
        throw Fault("Permission denied", path + ": " + posix::SystemReason(errno), posix::SystemReason("open", errno));
    }
    std::string contents = posix::ReadWhole(fd, std::string::npos, path);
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
    if (failed == nullptr) check(posix::WriteWhole(fd, contents), "write");
    // The rename must not make a file whose contents a crash could still lose.
    if (failed == nullptr) check(fsync(fd) == 0, "fsync");
    check(close(fd) == 0, "close");
    if (failed == nullptr) check(rename(temporary.c_str(), (directory + "/" + name).c_str()) == 0, "rename");
    if (failed == nullptr) return std::nullopt;
    unlink(temporary.c_str());
    return posix::SystemReason(failed, error);
}

}  // namespace platform::backend

// Files named the DOS way on a Linux file system.
#include "posix/dos_path.h"

#include <dirent.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cctype>
#include <cerrno>
#include <string>
#include <vector>

#include "portable/backend.h"
#include "platform.h"
#include "posix/system_reason.h"
#include "posix/whole_io.h"

namespace platform::posix {
namespace {

bool SameIgnoringCase(const std::string& a, const std::string& b) {
    return a.size() == b.size() && std::equal(a.begin(), a.end(), b.begin(), [](char x, char y) {
               return std::tolower(static_cast<unsigned char>(x)) == std::tolower(static_cast<unsigned char>(y));
           });
}

// The entry of directory that matches name: the exact name when it exists,
// otherwise the first of the names that differ from it only in case, or name
// itself when there is none (the open then reports it missing).
std::string MatchEntry(const std::string& directory, const std::string& name) {
    struct stat status{};
    const std::string exact = directory + name;
    if (lstat(exact.c_str(), &status) == 0) return name;
    DIR* listing = opendir(directory.empty() ? "." : directory.c_str());
    if (listing == nullptr) return name;
    std::vector<std::string> matches;
    while (const dirent* entry = readdir(listing)) {
        if (SameIgnoringCase(entry->d_name, name)) matches.emplace_back(entry->d_name);
    }
    closedir(listing);
    if (matches.empty()) return name;
    return *std::min_element(matches.begin(), matches.end());
}

}  // namespace

std::string ResolveDosPath(const std::string& path) {
    std::string rest = path;
    bool absolute = false;
    if (rest.size() >= 2 && std::isalpha(static_cast<unsigned char>(rest[0])) && rest[1] == ':') {
        rest.erase(0, 2);
        absolute = true;
    }
    std::replace(rest.begin(), rest.end(), '\\', '/');
    if (!rest.empty() && rest[0] == '/') absolute = true;

    std::string resolved = absolute ? "/" : "";
    size_t start = 0;
    while (start <= rest.size()) {
        size_t end = rest.find('/', start);
        if (end == std::string::npos) end = rest.size();
        const std::string component = rest.substr(start, end - start);
        start = end + 1;
        if (component.empty()) continue;  // separators in a row name nothing more
        if (!resolved.empty() && resolved.back() != '/') resolved += '/';
        resolved += component == "." || component == ".." ? component : MatchEntry(resolved, component);
    }
    return resolved.empty() ? "." : resolved;
}

}  // namespace platform::posix

namespace platform::backend {

bool IsFile(const std::string& path) {
    struct stat status{};
    return stat(posix::ResolveDosPath(path).c_str(), &status) == 0 && S_ISREG(status.st_mode);
}

LoadedFile LoadFile(const std::string& path, size_t most) {
    const std::string resolved = posix::ResolveDosPath(path);
    // Which file of this machine the DOS name came to, for a trace that shows what the run read.
    Trace("file " + path + " is " + resolved);
    // Without blocking: a FIFO or a device must not hold the run up before it can be refused.
    const int fd = open(resolved.c_str(), O_RDONLY | O_NONBLOCK | O_NOCTTY | O_CLOEXEC);
    if (fd < 0) {
        const int error = errno;
        throw Fault(error == ENOENT ? "File not found" : "Path/File access error",
                    resolved + ": " + posix::SystemReason(error), posix::SystemReason("open " + path, error));
    }
    struct stat status{};
    if (fstat(fd, &status) != 0 || !S_ISREG(status.st_mode)) {
        close(fd);
        throw Fault("File not found", resolved + ": not a regular file");
    }
    std::string contents = posix::ReadWhole(fd, most, resolved);
    close(fd);
    return {resolved, contents};
}

}  // namespace platform::backend

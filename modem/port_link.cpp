// Makes and removes the link to the pseudo-terminal.
#include "port_link.h"

#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstring>

namespace modem {

bool MakeLink(const std::string& path, const std::string& target) {
    struct stat status{};
    if (lstat(path.c_str(), &status) == 0) {
        if (!S_ISLNK(status.st_mode)) {
            std::fprintf(stderr, "verevo-modem: %s exists and is not a symbolic link\n", path.c_str());
            return false;
        }
        unlink(path.c_str());
    }
    if (symlink(target.c_str(), path.c_str()) != 0) {
        std::fprintf(stderr, "verevo-modem: symlink %s: %s\n", path.c_str(), std::strerror(errno));
        return false;
    }
    return true;
}

void RemoveLink(const std::string& path, const std::string& target) {
    char buffer[256];
    const ssize_t length = readlink(path.c_str(), buffer, sizeof buffer - 1);
    if (length > 0 && std::string(buffer, static_cast<size_t>(length)) == target) unlink(path.c_str());
}

}  // namespace modem

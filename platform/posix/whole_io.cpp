// Whole reads and writes on a descriptor.
#include "posix/whole_io.h"

#include <unistd.h>

#include <algorithm>
#include <cerrno>

#include "platform.h"
#include "posix/system_reason.h"

namespace platform::posix {

// An empty text succeeds without any call to write.
bool WriteWhole(int fd, const std::string& text) {
    size_t done = 0;
    while (done < text.size()) {
        // A write may take only part of the text: when 4 of 10 bytes went, the next call starts at
        // byte 4 and asks for 6.
        const ssize_t n = write(fd, text.data() + done, text.size() - done);
        if (n > 0) {
            done += static_cast<size_t>(n);
        } else if (n < 0 && errno == EINTR) {
            continue;
        } else {
            if (n == 0) errno = EIO;
            return false;
        }
    }
    return true;
}

std::string ReadWhole(int fd, size_t most, const std::string& path) {
    std::string contents;
    char buffer[4096];
    while (contents.size() < most) {
        // The request shrinks near the limit: with most at 5000, a full first read of 4096 leaves
        // 904 to ask for.
        const ssize_t n = read(fd, buffer, std::min(sizeof buffer, most - contents.size()));
        if (n > 0) {
            contents.append(buffer, static_cast<size_t>(n));
        } else if (n == 0) {
            break;
        } else if (errno != EINTR) {
            // Kept before close, which may overwrite errno, so that the fault names the read's own
            // error.
            const int error = errno;
            close(fd);
            throw Fault("Device I/O error", path + ": " + SystemReason(error), SystemReason("read", error));
        }
    }
    return contents;
}

}  // namespace platform::posix

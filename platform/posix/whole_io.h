// Reads and writes of a whole text on a descriptor, through the short counts
// and interruptions that read and write may return.
#pragma once

#include <cstddef>
#include <string>

namespace platform::posix {

// Writes all of text to fd; false when a write failed, with errno saying why
// (EIO for one that took nothing and named no error, which would otherwise be
// tried for ever).
bool WriteWhole(int fd, const std::string& text);

// Reads fd to its end or to most bytes, whichever comes first; a failed read
// closes fd and is the fault "Device I/O error" naming path.
std::string ReadWhole(int fd, size_t most, const std::string& path);

}  // namespace platform::posix

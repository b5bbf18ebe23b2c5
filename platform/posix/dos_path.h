// DOS-style file names on a POSIX file system.
#pragma once

#include <string>

namespace platform::posix {

// The POSIX file name for a DOS-style path such as C:\ETC\KX\KX.CNF: a
// backslash separates, a drive prefix names the root, and each component is
// matched regardless of letter case (an exact match wins).
std::string ResolveDosPath(const std::string& path);

}  // namespace platform::posix

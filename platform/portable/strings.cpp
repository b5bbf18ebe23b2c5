// Substrings by position, the way the program's string handling counts them.
#include "platform.h"

namespace platform {

std::string Mid(const std::string& text, size_t start, size_t count) {
    if (start == 0 || start > text.size()) return "";
    return text.substr(start - 1, count);
}

}  // namespace platform

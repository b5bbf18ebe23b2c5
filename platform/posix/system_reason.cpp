// The system's reason for a failed call, in the words of strerror.
#include "posix/system_reason.h"

#include <cstring>

namespace platform::posix {

std::string SystemReason(int error) {
    char buffer[256];
    return strerror_r(error, buffer, sizeof buffer);
}

std::string SystemReason(const std::string& call, int error) { return call + ": " + SystemReason(error); }

}  // namespace platform::posix

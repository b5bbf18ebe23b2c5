// The system's reason for a failed call, in the words a trace line carries.
#include "posix/system_reason.h"

#include <cstring>

namespace platform::posix {

std::string SystemReason(const std::string& call, int error) {
    char buffer[256];
    return call + ": " + strerror_r(error, buffer, sizeof buffer);
}

}  // namespace platform::posix

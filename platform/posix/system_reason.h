// The system's reason for a failed call, in the words a trace line carries.
#pragma once

#include <string>

namespace platform::posix {

// "call: reason" for the errno value error, the reason as strerror gives it.
std::string SystemReason(const std::string& call, int error);

}  // namespace platform::posix

// The system's reason for a failed call, in the words of strerror.
#pragma once

#include <string>

namespace platform::posix {

// The reason for the errno value error, as strerror gives it: "No such file or directory".
std::string SystemReason(int error);

// "call: reason", for a trace line that names the call that failed.
std::string SystemReason(const std::string& call, int error);

}  // namespace platform::posix

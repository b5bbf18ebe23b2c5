// The process environment.
#include <cstdlib>
#include <string>

#include "portable/backend.h"

namespace platform::backend {

std::string Environment(const std::string& name) {
    const char* value = std::getenv(name.c_str());
    return value == nullptr ? "" : value;
}

}  // namespace platform::backend

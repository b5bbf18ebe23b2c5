// The process environment, and the zone file the C library falls back on.
#include <cstdlib>
#include <string>
#include <sys/stat.h>

#include "portable/backend.h"

namespace platform::backend {

std::optional<std::string> EnvironmentValue(const std::string& name) {
    const char* value = std::getenv(name.c_str());
    if (value == nullptr) return std::nullopt;
    return std::string(value);
}

bool HasLocaltimeFile() {
    struct stat status {};
    return stat("/etc/localtime", &status) == 0;
}

}  // namespace platform::backend

// The process environment, and the zone file the C library falls back on.
#include <sys/stat.h>
#include <unistd.h>

#include <cstdlib>
#include <string>
#include <vector>

#include "portable/backend.h"

namespace platform::backend {

std::optional<std::string> EnvironmentValue(const std::string& name) {
    const char* value = std::getenv(name.c_str());
    if (value == nullptr) return std::nullopt;
    return std::string(value);
}

std::vector<std::string> EnvironmentNames() {
    std::vector<std::string> names;
    for (char** variable = environ; *variable != nullptr; ++variable) {
        const std::string entry = *variable;
        names.push_back(entry.substr(0, entry.find('=')));
    }
    return names;
}

bool HasLocaltimeFile() {
    struct stat status {};
    return stat("/etc/localtime", &status) == 0;
}

}  // namespace platform::backend

// The files that outlive a run, as the back end keeps them.
#include "portable/backend.h"
#include "platform.h"

namespace platform {

std::optional<std::string> ReadStateFile(const std::string& path) { return backend::ReadStateFile(path); }

std::optional<std::string> ReplaceStateFile(const std::string& directory, const std::string& name,
                                            const std::string& contents) {
    return backend::ReplaceStateFile(directory, name, contents);
}

}  // namespace platform

// The environment, as the back end provides it.
#include "portable/backend.h"
#include "platform.h"

namespace platform {

std::string Environment(const std::string& name) { return backend::Environment(name); }

}  // namespace platform

// The environment, as the back end provides it.
#include "portable/backend.h"
#include "platform.h"

namespace platform {

namespace backend {

std::string Environment(const std::string& name) { return EnvironmentValue(name).value_or(""); }

}  // namespace backend

std::string Environment(const std::string& name) { return backend::Environment(name); }

std::vector<std::string> EnvironmentNames() { return backend::EnvironmentNames(); }

}  // namespace platform

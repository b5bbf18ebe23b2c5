// The environment and the keyboard, as the back end provides them.
#include "common/backend.h"
#include "platform.h"

namespace platform {

std::string Environment(const std::string& name) { return backend::Environment(name); }

std::optional<int> ReadKey() { return backend::ReadKey(); }

}  // namespace platform

// The run-time fault.
#include "platform.h"

namespace platform {

Fault::Fault(const std::string& name, const std::string& cause) : std::runtime_error(name), cause_(cause) {}

}  // namespace platform

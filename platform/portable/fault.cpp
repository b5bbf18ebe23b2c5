// The run-time fault.
#include "platform.h"

namespace platform {

Fault::Fault(const std::string& name, const std::string& cause, const std::string& detail)
    : std::runtime_error(name), cause_(cause), detail_(detail) {}

}  // namespace platform

// The run-time fault.
#include "platform.h"

namespace platform {

Fault::Fault(const std::string& name, const std::string& cause, const std::string& detail)
    : Fault(FaultKind::kOther, name, cause, detail) {}

Fault::Fault(FaultKind kind, const std::string& name, const std::string& cause, const std::string& detail)
    : std::runtime_error(name), kind_(kind), cause_(cause), detail_(detail) {}

}  // namespace platform

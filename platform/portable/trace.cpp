// The trace file as the program writes to it: each back end keeps its own.
#include "portable/backend.h"
#include "platform.h"

namespace platform {

void Trace(const std::string& line) { backend::Trace(line); }

}  // namespace platform

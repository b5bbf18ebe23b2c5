// The keyboard, as the back end provides it.
#include "portable/backend.h"
#include "platform.h"

namespace platform {

std::optional<int> ReadKey() { return backend::ReadKey(); }

bool KeyboardIsTerminal() { return backend::KeyboardIsTerminal(); }

}  // namespace platform

// The sample clock of the telephone circuit between the emulator's two modems.
#pragma once

namespace modem {

constexpr double kSampleRate = 8000.0;  // samples a second, as on a digital telephone circuit

}  // namespace modem

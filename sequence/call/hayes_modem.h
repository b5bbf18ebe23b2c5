// The modem that the program dials with: one of the Hayes command set.
#pragma once

#include "modem.h"

namespace sequence {

// The Hayes command set: "ATDT" and the number (tone dialling), the "+++"
// escape, "ATH" to hang up, and the verbal result words.
Modem HayesModem();

}  // namespace sequence

// The fixed delay correction of VEREVO_DELAY.
#pragma once

namespace sequence {

// Delay from VEREVO_DELAY: seconds added to each marker's offset, either sign, 0 when it is not set; a bad
// value is a fault.
double DelayLookup();

}  // namespace sequence

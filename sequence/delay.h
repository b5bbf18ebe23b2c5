// The fixed delay correction of VEREVO_DELAY.
#pragma once

namespace sequence {

// Delay from VEREVO_DELAY: seconds added to each marker's offset, either sign; a bad value is a fault.
void DelayLookup();

}  // namespace sequence

// The numbers dialled and the console's dialling line that names each.
#pragma once

#include <string>

namespace sequence {

// DialStrings from VEREVO_DIAL, up to four numbers separated by "|", or "T"
// and the build's number; a number that is not one, an empty one or a fifth
// is a fault.
void DialStringLookup();
// The dialling line of the console for DialString: the Naval Observatory for the build's number, else the number.
std::string DialingText();

}  // namespace sequence

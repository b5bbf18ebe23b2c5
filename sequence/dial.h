// The number dialled and the console's dialling line that names it.
#pragma once

#include <string>

namespace sequence {

// DialString from VEREVO_DIAL, or "T" and the build's number; a number that is not one is a fault.
void DialStringLookup();
// The dialling line of the console: the Naval Observatory for the build's number, else the number dialled.
std::string DialingText();

}  // namespace sequence

// The numbers dialled and the console's dialling line that names each.
#pragma once

#include <string>
#include <vector>

namespace sequence {

// DialStrings from VEREVO_DIAL, up to four numbers separated by "|", or "T"
// and the build's number; a number that is not one, an empty one or a fifth
// is a fault.
std::vector<std::string> DialStringLookup();

// The dialling line of the console for dial_string (DialString): the Naval Observatory for the build's
// number, else the number.
std::string DialingText(const std::string& dial_string);

}  // namespace sequence

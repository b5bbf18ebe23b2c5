// The symbolic link at the path of the caller's choosing through which the
// computer finds the emulator's pseudo-terminal.
#pragma once

#include <string>

namespace modem {

// Links path to target; an existing symbolic link is replaced, anything else
// at path is left alone and refused. False, with the reason on stderr, when
// there is no link.
bool MakeLink(const std::string& path, const std::string& target);

// Removes the link at path if it still leads to target (another emulator may have taken the path since).
void RemoveLink(const std::string& path, const std::string& target);

}  // namespace modem

// Bytes on a serial line written so that a person can read them: printable
// characters as they are, others as escapes (\r, \n, \t, \\, \xHH). Shared by
// the program's trace and the modem emulator's log so the two read alike.
#pragma once

#include <string>

namespace logs {

std::string Printable(const std::string& bytes);

}  // namespace logs

// Whether this build has the modulated V.22 line, which needs libspandsp,
// and the line itself. CMake builds v22_line_factory.cpp where the library is
// found and no_v22_line_factory.cpp where it is not.
#pragma once

#include <memory>

#include "call_line.h"

namespace modem {

// True when the emulator was built with libspandsp.
bool V22LineBuilt();
// The modulated line; a build without libspandsp has none and throws std::logic_error (the options refuse
// --line v22 there before any line is made).
std::unique_ptr<CallLine> MakeV22Line(const CallLineOptions& options, Line& to_computer, CallLine::ToService to_service,
                                      CallLine::Note note);

}  // namespace modem

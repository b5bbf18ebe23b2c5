// The modulated line of a build with libspandsp.
#include "v22_line_factory.h"

#include "v22_line.h"

namespace modem {

bool V22LineBuilt() { return true; }

std::unique_ptr<CallLine> MakeV22Line(const CallLineOptions& options, Line& to_computer, CallLine::ToService to_service,
                                      CallLine::Note note) {
    return std::make_unique<V22Line>(options, to_computer, std::move(to_service), std::move(note));
}

}  // namespace modem

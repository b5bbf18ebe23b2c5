// A build without libspandsp: no modulated line.
#include <stdexcept>

#include "v22_line_factory.h"

namespace modem {

bool V22LineBuilt() { return false; }

std::unique_ptr<CallLine> MakeV22Line(const CallLineOptions&, Line&, CallLine::ToService, CallLine::Note) {
    throw std::logic_error("verevo-modem was built without libspandsp: no --line v22");
}

}  // namespace modem

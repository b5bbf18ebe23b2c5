// The kinds of call line, by the options' kind.
#include "byte_call_line.h"
#include "call_line.h"
#include "v22_line_factory.h"

namespace modem {

// Builds the call line that options.kind selects and gives the caller sole ownership of it.
std::unique_ptr<CallLine> MakeCallLine(const CallLineOptions& options, Line& to_computer, CallLine::ToService to_service,
                                       CallLine::Note note) {
    switch (options.kind) {
        case LineKind::kBytes: break;
        case LineKind::kV22: return MakeV22Line(options, to_computer, std::move(to_service), std::move(note));
    }
    // The byte line holds to_computer by reference, so that Line must outlive it; note goes unused
    // here.
    return std::make_unique<ByteCallLine>(options, to_computer, std::move(to_service));
}

}  // namespace modem

// Console output with the column tracking that the tab to a column needs.
#include "portable/backend.h"
#include "portable/internal.h"
#include "platform.h"

namespace platform {
namespace {

int column = 1;  // where the next character goes, from 1

void Emit(const std::string& text) {
    backend::WriteConsole(text);
    for (char c : text) {
        if (c == '\n' || c == '\r') {
            column = 1;
        } else {
            ++column;
        }
    }
}

// A control character from the line (a modem's result, a service's text)
// would be a command to the terminal that shows it (a new window title,
// another screen, a line rubbed out): now, or later when a log of standard
// output is read on one, from a file, a pipe or the journal. So wherever the
// console goes it is shown in caret notation (^[, ^G, ^H, ^?, and M-^[ for
// the 8-bit ones, which cannot act either). Carriage return, line feed and
// tab keep their meaning. The program's own texts hold no other control
// characters, so they pass as they are.
std::string Shown(const std::string& text) {
    std::string shown;
    for (unsigned char c : text) {
        const bool eight_bit = c >= 0x80 && c < 0xa0;
        const unsigned char low = eight_bit ? static_cast<unsigned char>(c - 0x80) : c;
        if (c == '\r' || c == '\n' || c == '\t' || (!eight_bit && low >= 0x20 && low != 0x7f)) {
            shown += static_cast<char>(c);
            continue;
        }
        if (eight_bit) shown += "M-";
        shown += '^';
        shown += low == 0x7f ? '?' : static_cast<char>(low + 0x40);
    }
    return shown;
}

}  // namespace

void Print(const std::string& text) { Emit(Shown(text)); }

void PrintLine(const std::string& text) { Emit(Shown(text) + "\n"); }

void PrintNumber(float value) { Emit(NumberText(value)); }

void ErrorLine(const std::string& text) {
    internal::StandardErrorLine(internal::Priority::kWarning, "verevo: " + Shown(text));
}

void ResultLine(const std::string& fields) {
    // The call's last word stands on a line of its own, also after a console line that a signal cut short.
    internal::EndConsoleLine();
    internal::StandardErrorLine(internal::Priority::kResult, "verevo: " + Shown(fields));
}

void TabToColumn(int target) {
    if (column > target) Emit("\n");
    if (column < target) Emit(std::string(static_cast<size_t>(target - column), ' '));
}

void ClearScreen() {
    // Only a terminal understands the sequence; in a file or a pipe it would be noise.
    if (backend::ConsoleIsTerminal()) backend::WriteConsole("\x1b[H\x1b[2J");
    column = 1;
}

namespace internal {
void EndConsoleLine() {
    if (column != 1) Emit("\n");
}
void ResetConsole() { column = 1; }

void StandardErrorLine(Priority priority, const std::string& line) {
    if (!backend::ErrorIsJournal()) return backend::WriteError(line);
    // The journal reads a priority only at the start of a line, and the console's partial line goes to the
    // same stream.
    EndConsoleLine();
    backend::WriteError("<" + std::to_string(static_cast<int>(priority)) + ">" + line);
}
}  // namespace internal

}  // namespace platform

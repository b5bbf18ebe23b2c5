// Console output with the column tracking that the tab to a column needs.
#include "common/backend.h"
#include "common/internal.h"
#include "platform.h"

namespace platform {
namespace {

int column = 1;  // where the next character goes, from 1

void Emit(const std::string& text) {
    backend::WriteConsole(text);
    for (char c : text) {
        if (c == '\n' || c == '\r') {
            column = 1;
        } else if (c == '\b') {
            if (column > 1) --column;
        } else {
            ++column;
        }
    }
}

}  // namespace

void Print(const std::string& text) { Emit(text); }

void PrintLine(const std::string& text) { Emit(text + "\n"); }

void PrintNumber(float value) { Emit(NumberText(value)); }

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
void ResetConsole() { column = 1; }
}  // namespace internal

}  // namespace platform

// The number dialled: VEREVO_DIAL, or the build's number of the Naval
// Observatory, and the console's dialling line that names it.
#include "dial.h"

#include "platform.h"
#include "run_state.h"

namespace sequence {
namespace {

constexpr size_t kLongestDialString = 40;

// Digits, the tone keys, the pause (","), the dial modifiers for wait for
// dial tone, pulse and tone (W, P, T) and what people write a number with
// (blanks, "-", parentheses). Nothing that ends the command early (";", a
// carriage return) or turns it into another (R, S, L, "!" and the rest).
bool FitsNumber(char c) {
    return (c >= '0' && c <= '9') || c == '*' || c == '#' || c == ',' || c == 'W' || c == 'w' || c == 'P' ||
           c == 'p' || c == 'T' || c == 't' || c == ' ' || c == '-' || c == '(' || c == ')';
}

[[noreturn]] void Refuse(const std::string& why) {
    throw platform::Fault("Illegal function call",
                          "VEREVO_DIAL: " + why + "; a number holds digits, blanks, - ( ) , * # W P T");
}

}  // namespace

void DialStringLookup() {
    const std::string dial = platform::Environment("VEREVO_DIAL");
    if (dial.empty()) {
        ThisRun.DialString = VEREVO_DIAL_STRING;
        return;
    }
    if (dial.size() > kLongestDialString) Refuse("more than " + std::to_string(kLongestDialString) + " characters");
    bool digit = false;
    for (size_t i = 0; i < dial.size(); ++i) {
        // The code rather than the character: a control code would spoil the trace line.
        if (!FitsNumber(dial[i])) {
            Refuse("character " + std::to_string(i + 1) + " (code " +
                   std::to_string(static_cast<unsigned char>(dial[i])) + ") is not one a number holds");
        }
        digit = digit || (dial[i] >= '0' && dial[i] <= '9');
    }
    if (!digit) Refuse("no digit");
    ThisRun.DialString = dial;
}

std::string DialingText() {
    if (ThisRun.DialString == VEREVO_DIAL_STRING) {
        return "Dialing the Naval Observatory in Washington, D.C., please wait...";
    }
    return "Dialing " + ThisRun.DialString + ", please wait...";
}

}  // namespace sequence

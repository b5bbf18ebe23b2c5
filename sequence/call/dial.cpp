// The numbers dialled: VEREVO_DIAL's, tried in turn, or the build's number of
// the Naval Observatory, and the console's dialling line that names each.
#include "dial.h"

#include "platform.h"

namespace sequence {
namespace {

constexpr size_t kLongestDialString = 40;
constexpr size_t kMostNumbers = 4;
// Between two numbers; no dial string holds it.
constexpr char kNumberSeparator = '|';

// Digits, the tone keys, the pause (","), the dial modifiers for wait for
// dial tone, pulse and tone (W, P, T) and what people write a number with
// (blanks, "-", parentheses). Nothing that ends the command early (";", a
// carriage return) or turns it into another (R, S, L, "!" and the rest).
bool FitsNumber(char c) {
    return (c >= '0' && c <= '9') || c == '*' || c == '#' || c == ',' || c == 'W' || c == 'w' || c == 'P' ||
           c == 'p' || c == 'T' || c == 't' || c == ' ' || c == '-' || c == '(' || c == ')';
}

[[noreturn]] void Refuse(const std::string& why) {
    throw platform::Fault(platform::FaultKind::kBadSetting, "Illegal function call", "VEREVO_DIAL: " + why +
                                                       "; a number holds digits, blanks, - ( ) , * # W P T, and "
                                                       "up to four numbers are separated by |");
}

// The checks of one number; which says which of the list it is, for the trace.
void CheckNumber(const std::string& number, const std::string& which) {
    if (number.empty()) Refuse(which + "is empty");
    if (number.size() > kLongestDialString) {
        Refuse(which + "has more than " + std::to_string(kLongestDialString) + " characters");
    }
    bool digit = false;
    for (size_t i = 0; i < number.size(); ++i) {
        // The code rather than the character: a control code would spoil the trace line.
        if (!FitsNumber(number[i])) {
            Refuse(which + "character " + std::to_string(i + 1) + " (code " +
                   std::to_string(static_cast<unsigned char>(number[i])) + ") is not one a number holds");
        }
        digit = digit || (number[i] >= '0' && number[i] <= '9');
    }
    if (!digit) Refuse(which + "has no digit");
}

}  // namespace

std::vector<std::string> DialStringLookup() {
    const std::string dial = platform::Environment("VEREVO_DIAL");
    if (dial.empty()) return {VEREVO_DIAL_STRING};
    std::vector<std::string> numbers;
    for (size_t start = 0;;) {
        const size_t end = dial.find(kNumberSeparator, start);
        numbers.push_back(dial.substr(start, end == std::string::npos ? std::string::npos : end - start));
        if (end == std::string::npos) break;
        start = end + 1;
    }
    if (numbers.size() > kMostNumbers) Refuse("more than " + std::to_string(kMostNumbers) + " numbers");
    for (size_t i = 0; i < numbers.size(); ++i) {
        CheckNumber(numbers[i], numbers.size() == 1 ? "" : "number " + std::to_string(i + 1) + ": ");
    }
    return numbers;
}

std::string DialingText(const std::string& dial_string) {
    if (dial_string == VEREVO_DIAL_STRING) {
        return "Dialing the Naval Observatory in Washington, D.C., please wait...";
    }
    return "Dialing " + dial_string + ", please wait...";
}

}  // namespace sequence

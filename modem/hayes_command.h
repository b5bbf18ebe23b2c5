// A Hayes command line split into its commands: the letter (with its prefix
// &, \ or %) and number of each, the S-register forms, and the dial command
// that takes the rest of the line. Syntax only; what a command means and the
// numbers it takes are the modem's tables (hayes_modem.cpp).
#pragma once

#include <optional>
#include <string>
#include <vector>

namespace modem {

// The longest command line a modem of this kind takes; a longer one is an error.
constexpr size_t kLongestCommandLine = 255;

struct HayesCommand {
    enum class Form {
        kCommand,        // name and argument: "E0", "&D2", "\N3", "Z"; "D" with the dial string
        kRegisterQuery,  // "S7?": the value of register number
        kRegisterSet,    // "S7=30": argument into register number
        kMalformed,      // what cannot be read as a command: the line ends in an error here
    };
    Form form = Form::kCommand;
    std::string name;   // in capitals: "E", "&D", "\N", "%C", "S", "D"
    int argument = 0;   // the number after the name (0 when none), or the value of "S7=30"
    int number = 0;     // the register of the S forms
};

// The commands of a typed line, in order, the last of them kMalformed when
// the line goes wrong there (a line too long is that alone). Nothing when
// the line holds no "AT": the modem ignores it.
std::optional<std::vector<HayesCommand>> SplitCommandLine(const std::string& line);

}  // namespace modem

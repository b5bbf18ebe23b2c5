// Reads a typed Hayes command line into its commands.
#include "hayes_command.h"

#include <cctype>

namespace modem {
namespace {

char Upper(char c) { return static_cast<char>(std::toupper(static_cast<unsigned char>(c))); }
bool IsDigit(char c) { return std::isdigit(static_cast<unsigned char>(c)) != 0; }
HayesCommand Malformed() { return {HayesCommand::Form::kMalformed, {}, 0, 0}; }

// Reads the commands of one line from the character after its "AT".
class CommandReader {
public:
    CommandReader(const std::string& line, size_t from) : line_(line), at_(from) {}

    bool AtEnd() const { return at_ >= line_.size(); }

    HayesCommand Next() {
        const char first = Upper(line_[at_++]);
        if (first == 'S') return Register();
        HayesCommand command;
        command.name = std::string(1, first);
        // The dial command's argument is the rest of the line (digits, dashes, T, P and the other dial modifiers).
        if (first == 'D') {
            at_ = line_.size();
            return command;
        }
        if (first == '&' || first == '\\' || first == '%') {
            if (AtEnd()) return Malformed();
            command.name += Upper(line_[at_++]);
        }
        command.argument = Number().value_or(0);
        return command;
    }

    void SkipBlanks() {
        while (!AtEnd() && line_[at_] == ' ') ++at_;
    }

private:
    // "Sn?" or "Sn=v".
    HayesCommand Register() {
        HayesCommand command;
        command.name = "S";
        const std::optional<int> number = Number();
        if (!number || AtEnd()) return Malformed();
        command.number = *number;
        const char form = line_[at_++];
        if (form == '?') {
            command.form = HayesCommand::Form::kRegisterQuery;
            return command;
        }
        if (form != '=') return Malformed();
        const std::optional<int> value = Number();
        if (!value) return Malformed();
        command.form = HayesCommand::Form::kRegisterSet;
        command.argument = *value;
        return command;
    }

    // The digits here, if any. Reading stops once the number reaches 1000,
    // past the largest that any command or register takes.
    std::optional<int> Number() {
        if (AtEnd() || !IsDigit(line_[at_])) return std::nullopt;
        int value = 0;
        while (!AtEnd() && IsDigit(line_[at_]) && value < 1000) value = value * 10 + (line_[at_++] - '0');
        return value;
    }

    const std::string& line_;
    size_t at_;
};

}  // namespace

std::optional<std::vector<HayesCommand>> SplitCommandLine(const std::string& line) {
    // A command line begins with AT; whatever stands before it is ignored, and so is a line without it.
    size_t at = 0;
    while (at + 1 < line.size() && !(Upper(line[at]) == 'A' && Upper(line[at + 1]) == 'T')) ++at;
    if (at + 1 >= line.size()) return std::nullopt;
    if (line.size() > kLongestCommandLine) return std::vector<HayesCommand>{Malformed()};
    std::vector<HayesCommand> commands;
    CommandReader reader(line, at + 2);
    for (reader.SkipBlanks(); !reader.AtEnd(); reader.SkipBlanks()) {
        commands.push_back(reader.Next());
        if (commands.back().form == HayesCommand::Form::kMalformed) break;
    }
    return commands;
}

}  // namespace modem

// A modem as the dialogue speaks to it: its commands built, its result words read.
#include "modem.h"

namespace sequence {

std::string Modem::DialCommand(const std::string& dial_string) const { return dial_command + dial_string; }

bool Modem::SpellsCommands(char c) const {
    return (c >= '0' && c <= '9') || (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') ||
           command_characters.find(c) != std::string::npos;
}

std::optional<ModemResult> Modem::ResultOf(std::string_view line) const {
    for (const ModemWord& word : result_words) {
        if (word.opens_line ? line.starts_with(word.text) : line == word.text) return word.meaning;
    }
    return std::nullopt;
}

bool Modem::HoldsOk(std::string_view received) const {
    for (const ModemWord& word : result_words) {
        if (word.meaning == ModemResult::kOk && received.find(word.text) != std::string_view::npos) return true;
    }
    return false;
}

}  // namespace sequence

// A modem as the dialogue speaks to it: the commands it takes and the result
// words it answers with, each with what it means to the call. A modem of
// another command set is another value of this type.
#pragma once

#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace sequence {

// What a result word of the modem means to the call.
enum class ModemResult {
    kOk,          // the command is done
    kError,       // the command is refused
    kConnect,     // the far end answered: the call is up
    kBusy,        // the line is busy
    kNoCarrier,   // nobody answered, or the call was lost
    kNoDialTone,  // the line has no dial tone
};

// One result word as the modem spells it.
struct ModemWord {
    std::string text;
    ModemResult meaning = ModemResult::kOk;
    bool opens_line = false;  // the word opens a line that goes on ("CONNECT 2400"); else it is the whole line
};

struct Modem {
    std::string dial_command;        // what precedes the number on the dial command's line
    std::string escape;              // from the call to command mode: sent alone, between guard pauses
    std::string hang_up;             // the command line that ends the call, in command mode
    std::string command_characters;  // those its commands are spelled with besides letters and digits
    std::vector<ModemWord> result_words;

    // The dial command's line for dial_string, without its carriage return.
    std::string DialCommand(const std::string& dial_string) const;

    // Whether an initialisation string's character goes to the modem: letters, digits and
    // command_characters; blanks and everything else stay out.
    bool SpellsCommands(char c) const;

    // What the line (without its line end and the line feed before it) means, when it is one of the result
    // words: a result stands on a line of its own, and the same letters within a service's line are its text.
    std::optional<ModemResult> ResultOf(std::string_view line) const;

    // Whether received holds the word of kOk anywhere: the answer counts before its line has ended, and
    // whatever the echo of the command left in front of it.
    bool HoldsOk(std::string_view received) const;
};

}  // namespace sequence

// The item reader of text files.
#include "portable/item_reader.h"

namespace platform {
namespace {

bool Ends(const std::string& text, size_t pos) { return pos >= text.size() || text[pos] == kEndOfFileMark; }

// Consumes the terminator at pos, if it is one: a comma, a carriage return
// and the line feed after it, or a line feed alone.
void SkipTerminator(const std::string& text, size_t& pos) {
    if (Ends(text, pos)) return;
    if (text[pos] == ',' || text[pos] == '\n') {
        ++pos;
    } else if (text[pos] == '\r') {
        ++pos;
        if (!Ends(text, pos) && text[pos] == '\n') ++pos;
    }
}

}  // namespace

bool AtItemEnd(const std::string& text, size_t pos) { return Ends(text, pos); }

std::string ReadItemAt(const std::string& text, size_t& pos) {
    while (!Ends(text, pos) && (text[pos] == ' ' || text[pos] == '\t' || text[pos] == '\n')) ++pos;

    std::string item;
    if (!Ends(text, pos) && text[pos] == '"') {
        ++pos;
        while (!Ends(text, pos) && text[pos] != '"') item += text[pos++];
        if (!Ends(text, pos)) ++pos;  // the closing quote
        while (!Ends(text, pos) && text[pos] == ' ') ++pos;
        // Anything but a terminator here starts the next item.
        SkipTerminator(text, pos);
        return item;
    }

    while (!Ends(text, pos) && text[pos] != ',' && text[pos] != '\r' && text[pos] != '\n') item += text[pos++];
    SkipTerminator(text, pos);
    while (!item.empty() && item.back() == ' ') item.pop_back();
    return item;
}

}  // namespace platform

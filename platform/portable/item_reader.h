// Comma-separated items of a configuration text, the way a text file's item
// read delivers them.
#pragma once

#include <cstddef>
#include <string>

namespace platform {

inline constexpr char kEndOfFileMark = 26;  // Ctrl-Z

// True when nothing is left at pos: the end of text, or a Ctrl-Z.
bool AtItemEnd(const std::string& text, size_t pos);

// Reads the item at pos and moves pos past it and its terminator. Leading
// blanks, tabs and line feeds are skipped. A quoted item runs to the closing
// quote and keeps everything between. An unquoted item ends at a comma, a
// carriage return (with the line feed after it) or a line feed alone, loses
// its trailing blanks, and keeps any other character. The caller checks
// AtItemEnd first: reading past the end is its fault to raise.
std::string ReadItemAt(const std::string& text, size_t& pos);

}  // namespace platform

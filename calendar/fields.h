// Reading fixed-position fields of date and time strings.
#pragma once

#include <cstdint>
#include <string>

namespace calendar::fields {

// The characters from position start (from 1) on, at most count of them;
// empty when the text is shorter.
std::string Mid(const std::string& text, size_t start, size_t count = std::string::npos);

// The last count characters (the whole text when it is shorter).
std::string Right(const std::string& text, size_t count);

// The number that text begins with, rounded to 16 bits.
int16_t Field(const std::string& text);

}  // namespace calendar::fields

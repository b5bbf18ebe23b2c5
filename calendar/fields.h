// Reading fixed-position fields of date and time strings.
#pragma once

#include <cstdint>
#include <string>

namespace calendar::fields {

// The last count characters (the whole text when it is shorter).
std::string Right(const std::string& text, size_t count);

// The number that text begins with, rounded to 16 bits.
int16_t Field(const std::string& text);

}  // namespace calendar::fields

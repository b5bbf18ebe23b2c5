// Splits the bytes that a terminal sends into keys: a lone Escape byte is the
// Escape key, the sequence of a cursor or function key is one other key.
#pragma once

#include <optional>
#include <string_view>

namespace platform::posix {

struct ParsedKey {
    size_t consumed = 0;         // bytes taken from the front; 0 when undecided
    std::optional<int> key;      // the key, when consumed > 0
};

// Parses the front of bytes. When the front may be the start of a longer
// sequence and more_may_follow is true, nothing is consumed yet.
ParsedKey ParseKey(std::string_view bytes, bool more_may_follow);

}  // namespace platform::posix

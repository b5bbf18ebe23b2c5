// Key sequences: ESC [ parameters final (CSI), ESC O x (SS3), ESC x (Alt).
#include "posix/key_parser.h"

#include "platform.h"

namespace platform::posix {
namespace {
constexpr char kEscape = 27;

ParsedKey Other(size_t consumed) { return {consumed, kOtherKey}; }
}  // namespace

ParsedKey ParseKey(std::string_view bytes, bool more_may_follow) {
    if (bytes.empty()) return {};
    if (bytes[0] != kEscape) return {1, static_cast<unsigned char>(bytes[0])};
    if (bytes.size() == 1) return more_may_follow ? ParsedKey{} : ParsedKey{1, kEscapeKey};
    // A second Escape: the first stood alone.
    if (bytes[1] == kEscape) return {1, kEscapeKey};
    if (bytes[1] == '[') {
        // Parameter bytes 0x30-0x3F, intermediate bytes 0x20-0x2F, then one final byte 0x40-0x7E.
        size_t i = 2;
        while (i < bytes.size() && bytes[i] >= 0x20 && bytes[i] <= 0x3F) ++i;
        if (i < bytes.size()) return Other(bytes[i] >= 0x40 && bytes[i] <= 0x7E ? i + 1 : i);
        return more_may_follow ? ParsedKey{} : Other(i);
    }
    if (bytes[1] == 'O') {
        if (bytes.size() >= 3) return Other(3);
        return more_may_follow ? ParsedKey{} : Other(2);
    }
    return Other(2);
}

}  // namespace platform::posix

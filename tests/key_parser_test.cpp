// Keys from the terminal's bytes: Escape alone, and sequences that are one other key.
#include <gtest/gtest.h>

#include "platform.h"
#include "posix/key_parser.h"

namespace {

TEST(KeyParser, EscapeAloneIsEscapeAndSequencesAreOneOtherKey) {
    using platform::posix::ParseKey;
    struct Case {
        const char* bytes;
        bool more_may_follow;
        size_t consumed;
        int key;
    };
    // With more_may_follow true, a lone Escape consumes 0 bytes, because it may begin a sequence;
    // with false it is key 27. Two Escapes consume only the first, and the cut-off "\x1b[1" goes
    // as one other key of 3 bytes.
    const Case cases[] = {
        {"a", true, 1, 'a'},           {"\x1b", true, 0, 0},
        {"\x1b", false, 1, 27},        {"\x1b[A", true, 3, platform::kOtherKey},
        {"\x1b[1;5C", true, 6, platform::kOtherKey}, {"\x1bOP", true, 3, platform::kOtherKey},
        {"\x1b\x1b", true, 1, 27},     {"\x1bx", true, 2, platform::kOtherKey},
        {"\x1b[", true, 0, 0},         {"\x1b[1", false, 3, platform::kOtherKey},
    };
    for (const Case& c : cases) {
        const platform::posix::ParsedKey parsed = ParseKey(c.bytes, c.more_may_follow);
        EXPECT_EQ(parsed.consumed, c.consumed) << c.bytes;
        // Zero consumed means no key was decided yet, so the table's key 0 is not compared.
        if (c.consumed > 0) {
            EXPECT_EQ(parsed.key, c.key) << c.bytes;
        }
    }
}

}  // namespace

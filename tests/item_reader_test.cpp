// Items of a text file as the design reads them: commas, quotes and line ends.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "portable/item_reader.h"

namespace {

TEST(ItemReader, SplitsItems) {
    struct Case {
        const char* text;
        std::vector<std::string> items;
    };
    // The byte 0x1a ends the text, so "a\x1a,b" yields only "a". A closing quote ends its item
    // even with no comma after it, and a final line end adds no empty item, though leading blank
    // lines do.
    const Case cases[] = {
        {"a,b\r\nc", {"a", "b", "c"}},
        {"  a  ,\tb\r\n", {"a", "b"}},
        {"\"x, y\r\nz\"  ,next", {"x, y\r\nz", "next"}},
        {"\"q\"rest\r\n", {"q", "rest"}},
        {"a\rb", {"a", "b"}},
        {"a\nb\r\n", {"a", "b"}},
        {"\r\n\r\nx", {"", "", "x"}},
        {"tab\t ,x", {"tab\t", "x"}},
        {"\"open", {"open"}},
        {"a\x1a,b", {"a"}},
    };
    for (const Case& c : cases) {
        const std::string text = c.text;
        std::vector<std::string> items;
        // Carried from call to call: ReadItemAt must move it forward or the loop never ends.
        size_t pos = 0;
        while (!platform::AtItemEnd(text, pos)) items.push_back(platform::ReadItemAt(text, pos));
        EXPECT_EQ(items, c.items) << c.text;
    }
}

}  // namespace

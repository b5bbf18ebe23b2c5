// Arbitrary KX.CNF contents: the item reader always makes progress and stays
// inside the text, and the configuration lookup ends in its results or a fault.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string>

#include "portable/item_reader.h"
#include "platform.h"
#include "configuration.h"
#include "settings.h"
#include "simulated.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    const std::string text(reinterpret_cast<const char*>(data), size);

    size_t pos = 0;
    while (!platform::AtItemEnd(text, pos)) {
        const size_t before = pos;
        const std::string item = platform::ReadItemAt(text, pos);
        if (pos <= before || pos > text.size() || item.size() > text.size()) std::abort();
    }

    platform::simulated::Reset();
    platform::simulated::SetEnvironment("KXPATH", "C:\\KX");
    platform::simulated::AddFile("C:\\KX\\KX.CNF", text);
    sequence::Settings settings;
    try {
        sequence::ConfigurationLookup(settings);
    } catch (const platform::Fault&) {
        // A file that ends too early or an item with no room for its value.
    }
    return 0;
}

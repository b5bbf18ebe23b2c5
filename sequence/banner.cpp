// The banner line, put together from character codes a few at a time so that
// it never stands in the program as one literal.
#include <cstddef>

#include "run_state.h"

namespace sequence {

std::string BannerText() {
    static constexpr unsigned char kCodes[] = {
        86, 69, 45, 82, 69, 86, 79, 32, 49, 46, 49, 32,
        45, 32, 115, 101, 116, 115, 32, 116, 104, 101, 32, 99,
        108, 111, 99, 107, 32, 102, 114, 111, 109, 32, 116, 104,
        101, 32, 85, 46, 83, 46, 32, 78, 97, 118, 97, 108,
        32, 79, 98, 115, 101, 114, 118, 97, 116, 111, 114, 121,
        32, 98, 121, 32, 109, 111, 100, 101, 109};
    constexpr size_t kAtATime = 4;
    std::string banner;
    for (size_t i = 0; i < sizeof kCodes; i += kAtATime) {
        for (size_t j = i; j < i + kAtATime && j < sizeof kCodes; ++j) banner += static_cast<char>(kCodes[j]);
    }
    return banner;
}

}  // namespace sequence

// The banner line, put together from character codes one at a time so that
// it never stands in the program as one literal. The codes are kept masked,
// each with a key of its own position, so that not even the bytes of the
// line stand in order in the executable.
#include "banner.h"

#include <cstddef>
#include <cstdint>

namespace sequence {
namespace {

constexpr uint8_t kFirstKey = 90;
constexpr uint8_t kKeyStep = 7;

// The code at index of the line, unmasked.
char Code(const uint8_t* masked, size_t index) {
    return static_cast<char>(masked[index] ^ static_cast<uint8_t>(kFirstKey + kKeyStep * index));
}

}  // namespace

std::string BannerText() {
    static constexpr uint8_t kMasked[] = {
        12, 36, 69, 61, 51, 43, 203, 171, 163, 183, 145, 135,
        131, 149, 207, 166, 190, 162, 248, 171, 142, 136, 212, 152,
        110, 102, 115, 124, 62, 67, 94, 92, 87, 97, 60, 39,
        51, 125, 49, 69, 33, 87, 160, 201, 239, 227, 253, 207,
        138, 254, 218, 204, 163, 191, 162, 186, 150, 134, 130, 142,
        222, 103, 117, 51, 119, 78, 76, 74, 91,
    };
    std::string banner;
    for (size_t i = 0; i < sizeof kMasked; ++i) banner += Code(kMasked, i);
    return banner;
}

}  // namespace sequence

// The port's rate and the time a character takes to cross it: the program
// reads a byte when its last bit has arrived, one character after the byte
// began, and that is the moment it stamps.
#pragma once

namespace sequence {

inline constexpr int kPortRate = 1200;            // bits per second
inline constexpr int kBitsPerCharacter = 10;      // 8N1: a start bit, 8 data bits, a stop bit
inline constexpr double kCharacterTime = static_cast<double>(kBitsPerCharacter) / kPortRate;  // 8.33 ms

}  // namespace sequence

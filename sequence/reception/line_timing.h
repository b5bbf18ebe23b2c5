// The port's rate and the time a character takes to cross it: the program
// reads a byte when its last bit has arrived, one character after the byte
// began, and that is the moment it stamps.
#pragma once

namespace sequence {

inline constexpr int kPortRate = 1200;            // bits per second
inline constexpr int kBitsPerCharacter = 10;      // 8N1: a start bit, 8 data bits, a stop bit
inline constexpr double kCharacterTime = static_cast<double>(kBitsPerCharacter) / kPortRate;  // 8.33 ms

// A marker came in a burst, together with the bytes before it, unless the
// byte kBurstLookBack places before it was read at least kBurstGap (seconds)
// earlier: at the line's pace eight bytes take eight character times, and
// five of them leave room for the packets of a USB adapter.
inline constexpr int kBurstLookBack = 8;
inline constexpr double kBurstGap = 5 * kCharacterTime;  // 41.7 ms

}  // namespace sequence

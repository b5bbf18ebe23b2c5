// Asynchronous characters on a modem's synchronous bit stream, 8N1 as the
// serial side of a 1200 bit/s modem frames them: a start bit (0), eight data
// bits least significant first, a stop bit (1), and marks (1) while no
// character is due. Every bit carries the monotonic second at which it
// leaves or arrives, so that a character's timing survives the modem pair.
#pragma once

#include <cstdint>
#include <deque>
#include <optional>

namespace modem {

constexpr int kBitsPerCharacter = 10;  // start, 8 data, stop

// A character's start bit as it leaves: the character, when it was due, and when its start bit left (monotonic seconds).
struct CharacterStart {
    char byte;
    double due;
    double at;
};

// A character as the receiver completed it; its stop bit a space when framing_error.
struct ReceivedCharacter {
    char byte;
    double start;  // monotonic second of its start bit
    double end;    // monotonic second of its stop bit: when it is complete
    bool framing_error;
};

// Characters into bits: each at the first bit at or after the moment it is
// due and after the stop bit of the one before it.
class FrameSender {
public:
    // A character due to begin to leave at monotonic second due.
    void Queue(char byte, double due);
    // The bit that leaves at monotonic second at; started is the character
    // whose start bit it is, if it is one.
    int NextBit(double at, std::optional<CharacterStart>& started);
    // Drops what is queued and under way.
    void Clear();

private:
    struct Queued {
        char byte;
        double due;
    };
    std::deque<Queued> queued_;
    uint16_t frame_ = 0;  // bits of the character under way, the next one lowest
    int bits_left_ = 0;   // of the character under way
};

// Bits into characters: a space after marks starts a character, and the
// bit ten after it ends it, mark or not.
class FrameReceiver {
public:
    // The bit that arrived at monotonic second at; the character it completes, if it is a stop bit.
    std::optional<ReceivedCharacter> Bit(int bit, double at);
    void Clear();

private:
    int bits_in_ = 0;  // bits of the character under way; 0 while hunting for a start bit
    unsigned data_ = 0;
    double start_ = 0;
};

}  // namespace modem

// The 8N1 framing of the modem pair's serial sides.
#include "framing.h"

namespace modem {

void FrameSender::Queue(char byte, double due) { queued_.push_back({byte, due}); }

int FrameSender::NextBit(double at, std::optional<CharacterStart>& started) {
    started.reset();
    if (bits_left_ == 0) {
        if (queued_.empty() || queued_.front().due > at) return 1;  // a mark between characters
        const Queued next = queued_.front();
        queued_.pop_front();
        // From the lowest bit up: the start bit, the data least significant first, the stop bit.
        frame_ = static_cast<uint16_t>((static_cast<unsigned char>(next.byte) << 1) | (1u << 9));
        bits_left_ = kBitsPerCharacter;
        started = CharacterStart{next.byte, next.due, at};
    }
    const int bit = frame_ & 1;
    frame_ = static_cast<uint16_t>(frame_ >> 1);
    --bits_left_;
    return bit;
}

void FrameSender::Clear() {
    queued_.clear();
    bits_left_ = 0;
}

std::optional<ReceivedCharacter> FrameReceiver::Bit(int bit, double at) {
    if (bits_in_ == 0) {
        if (bit == 0) {
            bits_in_ = 1;
            data_ = 0;
            start_ = at;
        }
        return std::nullopt;
    }
    if (bits_in_ <= 8) {
        data_ |= static_cast<unsigned>(bit) << (bits_in_ - 1);
        ++bits_in_;
        return std::nullopt;
    }
    bits_in_ = 0;
    return ReceivedCharacter{static_cast<char>(data_), start_, at, bit == 0};
}

void FrameReceiver::Clear() { bits_in_ = 0; }

}  // namespace modem

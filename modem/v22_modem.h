// One V.22 modem of libspandsp at 1200 bit/s, calling or answering, with the
// 8N1 framing of framing.h on its serial side, run a sample at a time on the
// sample clock of the call. The bits of a symbol (two at 600 baud) leave and
// arrive one bit time apart, as on a modem's serial side, although the
// modulator takes and the demodulator gives them together.
#pragma once

#include <cstdint>
#include <functional>
#include <optional>

#include "framing.h"

struct v22bis_state_s;  // libspandsp's modem, behind its own functions

namespace modem {

class V22Modem {
public:
    struct Events {
        std::function<void(const CharacterStart&)> sent;         // a character's start bit left
        std::function<void(const ReceivedCharacter&)> received;  // the receiver completed a character
        std::function<void()> trained;                           // the receiver has trained on the far carrier
        std::function<void(double at)> carrier_lost;             // the far carrier went, at monotonic second at
    };

    // start: the monotonic second of the call's first sample.
    V22Modem(bool calling, double start, Events events);
    ~V22Modem();
    V22Modem(const V22Modem&) = delete;
    V22Modem& operator=(const V22Modem&) = delete;

    // A character due to begin to leave at monotonic second due.
    void Queue(char byte, double due) { sender_.Queue(byte, due); }
    // The next sample the modem sends.
    int16_t Transmit();
    // The next sample that reaches it.
    void Receive(int16_t sample);
    bool Trained() const { return trained_; }

private:
    static int GetBit(void* modem);
    static void PutBit(void* modem, int bit);
    static void Status(void* modem, int status);
    double TimeOf(int64_t sample) const;

    Events events_;
    double start_;
    v22bis_state_s* state_;
    FrameSender sender_;
    FrameReceiver receiver_;
    int64_t transmitted_ = 0;  // samples sent so far
    int64_t received_ = 0;     // samples taken in so far
    // The bit clock of each side: the sample of its last bit and that bit's time.
    int64_t last_sent_sample_ = -1;
    double last_sent_at_ = 0;
    int64_t last_put_sample_ = -1;
    double last_put_at_ = 0;
    bool trained_ = false;
};

}  // namespace modem

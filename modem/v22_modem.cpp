// The V.22 modem of libspandsp behind callbacks that carry the call's timing.
#include "v22_modem.h"

#include <spandsp/telephony.h>
#include <spandsp/complex.h>
#include <spandsp/logging.h>
#include <spandsp/async.h>
#include <spandsp/v29rx.h>
#include <spandsp/v22bis.h>

#include "sample_rate.h"

namespace modem {
namespace {

constexpr int kBitRate = 1200;
constexpr double kBitTime = 1.0 / kBitRate;

}  // namespace

V22Modem::V22Modem(bool calling, double start, Events events)
    : events_(std::move(events)),
      start_(start),
      state_(v22bis_init(nullptr, kBitRate, V22BIS_GUARD_TONE_NONE, calling ? 1 : 0, GetBit, this, PutBit, this)) {
    v22bis_set_modem_status_handler(state_, Status, this);
}

V22Modem::~V22Modem() { v22bis_free(state_); }

double V22Modem::TimeOf(int64_t sample) const { return start_ + static_cast<double>(sample) / kSampleRate; }

int16_t V22Modem::Transmit() {
    int16_t sample = 0;
    v22bis_tx(state_, &sample, 1);
    ++transmitted_;
    return sample;
}

void V22Modem::Receive(int16_t sample) {
    v22bis_rx(state_, &sample, 1);
    ++received_;
}

int V22Modem::GetBit(void* modem) {
    V22Modem& self = *static_cast<V22Modem*>(modem);
    // The second bit of a symbol leaves a bit time after the first.
    const int64_t sample = self.transmitted_;
    self.last_sent_at_ = sample == self.last_sent_sample_ ? self.last_sent_at_ + kBitTime : self.TimeOf(sample);
    self.last_sent_sample_ = sample;
    std::optional<CharacterStart> started;
    const int bit = self.sender_.NextBit(self.last_sent_at_, started);
    if (started && self.events_.sent) self.events_.sent(*started);
    return bit;
}

void V22Modem::PutBit(void* modem, int bit) {
    V22Modem& self = *static_cast<V22Modem*>(modem);
    const int64_t sample = self.received_;
    self.last_put_at_ = sample == self.last_put_sample_ ? self.last_put_at_ + kBitTime : self.TimeOf(sample);
    self.last_put_sample_ = sample;
    if (const std::optional<ReceivedCharacter> character = self.receiver_.Bit(bit, self.last_put_at_)) {
        self.events_.received(*character);
    }
}

void V22Modem::Status(void* modem, int status) {
    V22Modem& self = *static_cast<V22Modem*>(modem);
    switch (status) {
        case SIG_STATUS_TRAINING_SUCCEEDED:
            self.trained_ = true;
            self.receiver_.Clear();
            if (self.events_.trained) self.events_.trained();
            break;
        case SIG_STATUS_CARRIER_DOWN:
            if (self.trained_ && self.events_.carrier_lost) self.events_.carrier_lost(self.TimeOf(self.received_));
            self.trained_ = false;
            break;
        default: break;
    }
}

}  // namespace modem

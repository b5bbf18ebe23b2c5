// One direction of the telephone circuit between the emulator's two modems,
// a sample at a time: the line's one-way delay, optionally the 300-3400 Hz
// band of a telephone channel, and white Gaussian noise over the whole
// 0-4 kHz band at a chosen ratio to the power of the transmitter that feeds
// it. Clearing the circuit (a hang-up) silences it, noise and all.
#pragma once

#include <cstdint>
#include <optional>
#include <random>
#include <vector>

#include "band_filter.h"

namespace modem {

struct AudioChannelOptions {
    double delay = 0;                   // seconds one way, taken to the nearest sample
    std::optional<double> snr;          // decibels of the transmitter's power over the noise's; none: no noise
    bool band_filter = false;           // the 300-3400 Hz band
    uint64_t seed = 1;                  // of the noise
};

class AudioChannel {
public:
    explicit AudioChannel(const AudioChannelOptions& options);

    // The transmitter's sample in; the one that reaches the receiver at the same moment out.
    int16_t Pass(int16_t sample);
    // From now on the circuit carries nothing.
    void Clear() { cleared_ = true; }

private:
    AudioChannelOptions options_;
    std::optional<BandFilter> band_;
    std::vector<int16_t> delayed_;  // the last samples in, a ring as long as the delay
    size_t next_ = 0;               // where the oldest of them lies
    std::mt19937_64 noise_;
    std::normal_distribution<double> gauss_{0.0, 1.0};
    double noise_share_ = 0;  // the noise's power over the transmitter's
    // The transmitter's power, from its first sound on: the mean of its squared samples.
    double power_sum_ = 0;
    int64_t power_count_ = 0;
    bool cleared_ = false;
};

}  // namespace modem

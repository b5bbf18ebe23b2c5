// The delay, band and noise of one direction of the circuit.
#include "audio_channel.h"

#include <algorithm>
#include <cmath>
#include <limits>

#include "sample_rate.h"

namespace modem {

AudioChannel::AudioChannel(const AudioChannelOptions& options)
    : options_(options),
      delayed_(static_cast<size_t>(std::lround(options.delay * kSampleRate)), 0),
      noise_(options.seed) {
    if (options.band_filter) band_.emplace();
    if (options.snr) noise_share_ = std::pow(10.0, -*options.snr / 10);
}

int16_t AudioChannel::Pass(int16_t sample) {
    if (cleared_) return 0;
    // The transmitter's power counts from its first sound, not the silence before it.
    if (sample != 0 || power_count_ > 0) {
        power_sum_ += static_cast<double>(sample) * sample;
        ++power_count_;
    }
    int16_t out = sample;
    if (!delayed_.empty()) {
        out = delayed_[next_];
        delayed_[next_] = sample;
        next_ = (next_ + 1) % delayed_.size();
    }
    double level = out;
    if (band_) level = band_->Pass(level);
    if (options_.snr && power_count_ > 0) {
        level += std::sqrt(noise_share_ * power_sum_ / static_cast<double>(power_count_)) * gauss_(noise_);
    }
    constexpr double kLargest = std::numeric_limits<int16_t>::max(), kSmallest = std::numeric_limits<int16_t>::min();
    return static_cast<int16_t>(std::lround(std::clamp(level, kSmallest, kLargest)));
}

}  // namespace modem

// One direction of the circuit between the emulator's two modems: its delay
// to the sample, its noise at the ratio asked for against what goes in, the
// telephone band, and the silence of a cleared circuit.
#include <gtest/gtest.h>

#include <cmath>
#include <numbers>
#include <vector>

#include "audio_channel.h"

namespace {

using modem::AudioChannel;
using modem::AudioChannelOptions;

constexpr double kRate = 8000;

// The phase comes from the sample number alone, so a delayed tone can be compared exactly with the
// tone at an earlier n. The peak of 8000 leaves room within 16 bits for added noise.
int16_t Tone(double hertz, int n, double amplitude = 8000) {
    return static_cast<int16_t>(std::lround(amplitude * std::sin(2 * std::numbers::pi * hertz * n / kRate)));
}

TEST(AudioChannel, DelaysBySamplesAndAddsNothingWithoutNoise) {
    AudioChannel channel(AudioChannelOptions{0.020, std::nullopt, false, 1});
    for (int n = 0; n < 400; ++n) {
        const int16_t out = channel.Pass(Tone(1200, n));
        // 20 ms at 8000 samples a second is 160 samples: zeros until then, and afterwards the
        // input unchanged to the last bit.
        EXPECT_EQ(out, n < 160 ? 0 : Tone(1200, n - 160)) << n;
    }
}

TEST(AudioChannel, NoiseHasThePowerTheRatioSaysAgainstTheTransmitter) {
    for (double snr : {3.0, 10.0}) {
        SCOPED_TRACE(snr);
        // With no delay and no band filter, output minus input is the noise alone; either of them
        // would count as noise here.
        AudioChannel channel(AudioChannelOptions{0, snr, false, 5});
        double signal = 0, noise = 0;
        // Ten seconds of samples, enough for the measured ratio to settle within 0.1 dB. The
        // tone's mean power is 8000² / 2 = 32 million, so 10 dB calls for noise of 3.2 million.
        const int count = 80000;
        for (int n = 0; n < count; ++n) {
            const int16_t in = Tone(1800, n);
            const double out = channel.Pass(in);
            signal += static_cast<double>(in) * in;
            noise += (out - in) * (out - in);
        }
        EXPECT_NEAR(10 * std::log10(signal / noise), snr, 0.1);
    }
}

TEST(AudioChannel, TheTelephoneBandPassesTheModemsAndStopsWhatLiesOutside) {
    struct Case {
        double hertz;
        double least_db, most_db;  // the gain
    };
    // The lower bound of -100 dB on the stopped tones also rejects a channel that gives out
    // nothing, whose gain would be minus infinity. -20 dB is a hundredth of the power, -10 dB a
    // tenth.
    const Case cases[] = {{1200, -1, 0.5}, {2400, -1, 0.5}, {60, -100, -20}, {3900, -100, -10}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.hertz);
        AudioChannel channel(AudioChannelOptions{0, std::nullopt, true, 1});
        double in_power = 0, out_power = 0;
        for (int n = 0; n < 16000; ++n) {
            const int16_t in = Tone(c.hertz, n), out = channel.Pass(in);
            // The second that remains holds whole cycles of each tone, so a phase shift in the
            // filter does not alter the power measured.
            if (n < 8000) continue;  // once the filter has settled
            in_power += static_cast<double>(in) * in;
            out_power += static_cast<double>(out) * out;
        }
        const double gain = 10 * std::log10(out_power / in_power);
        EXPECT_GT(gain, c.least_db);
        EXPECT_LT(gain, c.most_db);
    }
}

TEST(AudioChannel, AClearedCircuitCarriesNothingNotEvenNoise) {
    AudioChannel channel(AudioChannelOptions{0.005, 3.0, false, 1});
    // This fills the 40 samples of delay and lets noise run, so there is something for the
    // clearing to silence.
    for (int n = 0; n < 1000; ++n) channel.Pass(Tone(1200, n));
    channel.Clear();
    // The tone goes on being fed far beyond the 40 samples of delay, so the silence must last and
    // not merely empty the delay.
    for (int n = 0; n < 1000; ++n) EXPECT_EQ(channel.Pass(Tone(1200, n)), 0) << n;
}

}  // namespace

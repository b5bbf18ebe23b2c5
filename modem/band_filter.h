// The pass band of a telephone channel, 300 to 3400 Hz: what a line between
// two exchanges leaves of a modem's signal, at the 8 kHz sample rate.
#pragma once

namespace modem {

class BandFilter {
public:
    BandFilter();
    // One sample in, one out (the same units).
    double Pass(double sample);

    // One second-order section in direct form I: b the feed-forward, a the feedback coefficients (a0 = 1).
    struct Section {
        double b0, b1, b2, a1, a2;
        double x1 = 0, x2 = 0, y1 = 0, y2 = 0;
        double Pass(double x);
    };

private:
    Section high_pass_;
    Section low_pass_;
};

}  // namespace modem

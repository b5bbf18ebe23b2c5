// Second-order Butterworth high-pass at 300 Hz and low-pass at 3400 Hz, by the bilinear transform.
#include "band_filter.h"

#include <cmath>
#include <numbers>

#include "sample_rate.h"

namespace modem {
namespace {

constexpr double kLowEdge = 300.0;    // Hz
constexpr double kHighEdge = 3400.0;  // Hz
constexpr double kButterworthQ = std::numbers::sqrt2 / 2;

// A section with its corner at hertz: a high-pass one when high, else a low-pass one.
BandFilter::Section Design(double hertz, bool high) {
    const double w = 2 * std::numbers::pi * hertz / kSampleRate;
    const double alpha = std::sin(w) / (2 * kButterworthQ);
    const double cosine = std::cos(w);
    const double a0 = 1 + alpha;
    const double edge = (high ? 1 + cosine : 1 - cosine) / 2;
    return {edge / a0, (high ? -2 * edge : 2 * edge) / a0, edge / a0, -2 * cosine / a0, (1 - alpha) / a0};
}

}  // namespace

BandFilter::BandFilter() : high_pass_(Design(kLowEdge, true)), low_pass_(Design(kHighEdge, false)) {}

double BandFilter::Section::Pass(double x) {
    const double y = b0 * x + b1 * x1 + b2 * x2 - a1 * y1 - a2 * y2;
    x2 = x1;
    x1 = x;
    y2 = y1;
    y1 = y;
    return y;
}

double BandFilter::Pass(double sample) { return low_pass_.Pass(high_pass_.Pass(sample)); }

}  // namespace modem

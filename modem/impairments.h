// What a poor telephone line does to the time service's bytes on request:
// bits flipped at random and on-time markers held back or sent early by a
// random amount, both from one seeded generator so that a run can be repeated;
// and, for a line that fails at a known pace, one line in every so many spoilt.
#pragma once

#include <cstdint>
#include <random>
#include <string>
#include <vector>

namespace modem {

struct ImpairmentOptions {
    double bit_error_rate = 0;  // probability that each data bit is flipped, [0, 1]
    double jitter = 0;          // seconds: standard deviation of a marker's shift
    uint64_t seed = 1;
    int spoil_every = 0;        // every this many lines one is spoilt; 0: none
    std::vector<int> early_markers;  // the markers of each call, counted from 1, that the far end sends early
    double early_by = 0;             // seconds they leave before their time, their lines with them
};

class Impairments {
public:
    explicit Impairments(const ImpairmentOptions& options);

    // The bytes as they cross the line: each of the 8 data bits of each byte
    // flipped independently with the bit-error rate (start and stop bits are
    // not modelled, so a byte is never lost, only changed).
    std::string Corrupt(const std::string& bytes);
    // Seconds to add to a marker's departure (negative: early): normal with the
    // jitter as its standard deviation, and for about one marker in ten with
    // five times that, as after a retrain or a stalled adapter. 0 without jitter.
    double MarkerShift();
    // A line's text as it crosses the line: the spoil_every-th line, twice
    // that, and so on, with one bit of its first character flipped, so that
    // a digit of its date (every service's line begins with one) is a letter
    // and the line fails its checks while its marker keeps its place. Every
    // other line unchanged.
    std::string SpoilLine(const std::string& text);
    // Seconds by which the marker-th marker of a call (from 1), and its
    // line, leave before their time: early_by for the chosen ones, else 0.
    double EarlyBy(int marker) const;

private:
    ImpairmentOptions options_;
    // One generator each, so that turning jitter on does not change where the bit errors fall.
    std::mt19937_64 bits_;
    std::mt19937_64 shifts_;
    int lines_ = 0;  // lines that SpoilLine has seen
};

}  // namespace modem

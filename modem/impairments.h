// What a poor telephone line does to the time service's bytes on request:
// bits flipped at random and on-time markers held back or sent early by a
// random amount, both from one seeded generator so that a run can be repeated.
#pragma once

#include <cstdint>
#include <random>
#include <string>

namespace modem {

struct ImpairmentOptions {
    double bit_error_rate = 0;  // probability that each data bit is flipped, [0, 1]
    double jitter = 0;          // seconds: standard deviation of a marker's shift
    uint64_t seed = 1;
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

private:
    ImpairmentOptions options_;
    // One generator each, so that turning jitter on does not change where the bit errors fall.
    std::mt19937_64 bits_;
    std::mt19937_64 shifts_;
};

}  // namespace modem

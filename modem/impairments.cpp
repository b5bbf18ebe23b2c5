// Random bit errors and marker shifts of a poor line.
#include "impairments.h"

#include <algorithm>

namespace modem {
namespace {

constexpr double kOutlierShare = 0.1;   // about one marker in ten
constexpr double kOutlierFactor = 5.0;  // is shifted by this many times the usual spread
constexpr char kDigitToLetter = 0x40;   // '0'-'9' flipped at this bit are 'p'-'y'

std::mt19937_64 Generator(uint64_t seed, uint64_t stream) {
    // The sequence takes 32-bit words, so the seed goes in as two halves. The stream number after
    // them gives the bit errors and the marker shifts different sequences from one seed.
    std::seed_seq sequence{static_cast<uint32_t>(seed), static_cast<uint32_t>(seed >> 32), static_cast<uint32_t>(stream)};
    return std::mt19937_64(sequence);
}

}  // namespace

Impairments::Impairments(const ImpairmentOptions& options)
    : options_(options), bits_(Generator(options.seed, 1)), shifts_(Generator(options.seed, 2)) {}

std::string Impairments::Corrupt(const std::string& bytes) {
    // Returns before any draw, so a zero rate leaves the generator where it was.
    if (options_.bit_error_rate <= 0) return bytes;
    std::uniform_real_distribution<double> chance(0.0, 1.0);
    std::string crossed = bytes;
    for (char& byte : crossed) {
        unsigned flips = 0;
        for (unsigned bit = 0; bit < 8; ++bit) {
            // One draw for each bit, flipped or not: with the same seed and bytes, a higher rate
            // flips the same bits and more.
            if (chance(bits_) < options_.bit_error_rate) flips |= 1u << bit;
        }
        byte = static_cast<char>(static_cast<unsigned char>(byte) ^ flips);
    }
    return crossed;
}

double Impairments::MarkerShift() {
    if (options_.jitter <= 0) return 0;
    std::uniform_real_distribution<double> chance(0.0, 1.0);
    // With a jitter of 0.01 s, about a tenth of the markers are drawn with a spread of 0.05 s.
    const bool outlier = chance(shifts_) < kOutlierShare;
    std::normal_distribution<double> shift(0.0, outlier ? kOutlierFactor * options_.jitter : options_.jitter);
    return shift(shifts_);
}

std::string Impairments::SpoilLine(const std::string& text) {
    ++lines_;
    if (options_.spoil_every <= 0 || lines_ % options_.spoil_every != 0 || text.empty()) return text;
    std::string spoilt = text;
    spoilt[0] = static_cast<char>(spoilt[0] ^ kDigitToLetter);
    return spoilt;
}

double Impairments::EarlyBy(int marker) const {
    // A marker listed twice is still early by early_by once.
    const std::vector<int>& chosen = options_.early_markers;
    return std::find(chosen.begin(), chosen.end(), marker) != chosen.end() ? options_.early_by : 0.0;
}

}  // namespace modem

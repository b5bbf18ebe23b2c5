// What the program did in a call, judged against the reckoning.
#include "judgement.h"

#include <cmath>

#include "consensus.h"

namespace reckoning {
namespace {

// The program's offsets and the reckoning's are sums and differences of UTC seconds, taken in another
// order on each side. Those stay below 2^32 s (a line of 2099 against a clock of 1993), where doubles lie
// up to 2^-21 s (0.48 us) apart: each side rounds a few times, so the same offset may differ by a few of
// those, and so may a frame's bounds and its estimate.
constexpr double kRounding = 2e-6;
// A step lies within the agreement of its frame's median, and each member of the frame within it too.
constexpr double kFrameWidth = 0.050;

}  // namespace

Told ToldOf(const sequence::SampleSet& samples, const std::optional<sequence::CallEstimate>& estimate,
            bool no_consensus) {
    Told told;
    for (const sequence::TakenSample& sample : samples.Taken) {
        told.samples.push_back(sample.offset);
        const sequence::TimeCode& line = sample.line;
        told.labels.push_back(CountOf(Line{Service::kUsno, line.mjd, line.hour, line.minute, line.second}));
        told.after_late_echo.push_back(sample.after_late_echo);
    }
    told.kept_from = samples.KeptFrom;
    if (estimate) {
        told.estimate = estimate->offset;
        told.estimate_markers = estimate->markers;
    }
    told.no_time_set = no_consensus;
    return told;
}

std::vector<double> Kept(const Told& told) {
    return {told.samples.begin() + static_cast<std::ptrdiff_t>(told.kept_from), told.samples.end()};
}

std::vector<double> Dropped(const Told& told) {
    return {told.samples.begin(), told.samples.begin() + static_cast<std::ptrdiff_t>(told.kept_from)};
}

std::optional<std::vector<Possible>> MatchSamples(const Told& told, const std::vector<Possible>& possible) {
    std::vector<Possible> matched;
    size_t next = 0;  // into possible, which is in stream order
    for (size_t n = 0; n < told.samples.size(); ++n) {
        const size_t after = matched.empty() ? 0 : matched.back().index + 1;
        auto fits = [&](const Possible& p) {
            return p.index >= after && std::fabs(p.offset - told.samples[n]) <= kRounding &&
                   told.labels[n] == p.label;
        };
        while (next < possible.size() && !fits(possible[next])) ++next;
        if (next == possible.size()) return std::nullopt;
        matched.push_back(possible[next]);
    }
    return matched;
}

bool StepAgrees(const Told& told, int wanted, bool may_pass_leap) {
    if (!told.estimate) return false;
    const double estimate = *told.estimate;
    const std::vector<double> kept = Kept(told);
    if (may_pass_leap) {
        size_t near = 0;
        for (double sample : kept) {
            const double moved = estimate - sample;
            near += std::fabs(moved - std::round(moved)) <= kFrameWidth + kRounding && std::fabs(moved) < 1.5 ? 1 : 0;
        }
        return near >= LeastConsensus(wanted);
    }
    const size_t size = told.estimate_markers;
    if (2 * size <= kept.size() || size < LeastConsensus(wanted) || size < LargestFrame(kept, -kRounding)) return false;
    std::vector<Sample> samples;
    for (size_t n = told.kept_from; n < told.samples.size(); ++n) {
        samples.push_back({told.samples[n], told.after_late_echo[n]});
    }
    for (double candidate : FrameEstimates(samples, size, kRounding)) {
        if (std::fabs(candidate - estimate) <= kRounding) return true;
    }
    return false;
}

bool NoConsensusAgrees(const Told& told, int wanted, bool may_pass_leap) {
    if (may_pass_leap) return true;
    const std::vector<double> kept = Kept(told);
    const size_t largest = LargestFrame(kept, -kRounding);
    return 2 * largest <= kept.size() || largest < LeastConsensus(wanted);
}

bool StoppedInTime(const Told& told, int wanted, bool may_pass_leap) {
    // Before the drop the call went on after every sample; after it, after every one but the last.
    const std::vector<double> dropped = Dropped(told), kept = Kept(told);
    for (size_t taken = 1; taken <= dropped.size(); ++taken) {
        const std::vector<double> then(dropped.begin(), dropped.begin() + static_cast<std::ptrdiff_t>(taken));
        if (SurelyHaveItsMarkers(then, wanted, may_pass_leap)) return false;
    }
    for (size_t taken = 1; taken < kept.size(); ++taken) {
        const std::vector<double> then(kept.begin(), kept.begin() + static_cast<std::ptrdiff_t>(taken));
        if (SurelyHaveItsMarkers(then, wanted, may_pass_leap)) return false;
    }
    return true;
}

bool MayHaveItsMarkers(const std::vector<double>& samples, int wanted, bool may_pass_leap) {
    return may_pass_leap || LargestFrame(samples, kRounding) >= static_cast<size_t>(wanted);
}

bool SurelyHaveItsMarkers(const std::vector<double>& samples, int wanted, bool may_pass_leap) {
    return !may_pass_leap && LargestFrame(samples, -kRounding) >= static_cast<size_t>(wanted);
}

}  // namespace reckoning

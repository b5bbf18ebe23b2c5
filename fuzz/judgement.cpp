// The program's trace of a call read and judged against the reckoning.
#include "judgement.h"

#include <cmath>
#include <cstdio>
#include <cstdlib>

#include "consensus.h"

namespace reckoning {
namespace {

// The trace gives offsets to the microsecond.
constexpr double kTold = 3e-6;
// A step lies within the agreement of its frame's median, and each member of the frame within it too.
constexpr double kFrameWidth = 0.050;

bool StartsWith(const std::string& text, const std::string& start) { return text.compare(0, start.size(), start) == 0; }

// The UTC second of a sample's line, "marker M MJDDD HH:MM:SS UTC ...", as CountOf counts it; -1 when
// the line does not say it so.
int64_t LabelOf(const std::string& line) {
    int mjd = 0, hour = 0, minute = 0, second = 0;
    char marker = 0;
    if (std::sscanf(line.c_str(), "marker %c %d %d:%d:%d UTC", &marker, &mjd, &hour, &minute, &second) != 5) return -1;
    return CountOf(Line{Service::kUsno, mjd, hour, minute, second});
}

}  // namespace

Told ReadTrace(const std::vector<std::string>& lines) {
    Told told;
    for (const std::string& line : lines) {
        const size_t offset = line.rfind(" offset ");
        if (StartsWith(line, "marker ") && offset != std::string::npos) {
            told.samples.push_back(std::strtod(line.c_str() + offset + 8, nullptr));
            told.labels.push_back(LabelOf(line));
            told.after_late_echo.push_back(line.ends_with(" after a late echo"));
        } else if (double estimate = 0; std::sscanf(line.c_str(), "estimate offset %lf of %zu", &estimate,
                                                    &told.estimate_markers) == 2) {
            told.estimate = estimate;
        } else if (StartsWith(line, "no time set")) {
            told.no_time_set = true;
        } else if (StartsWith(line, "'#' markers come: ")) {
            told.kept_from = told.samples.size();
        }
    }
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
            return p.index >= after && std::fabs(p.offset - told.samples[n]) <= kTold &&
                   (told.labels[n] < 0 || told.labels[n] == p.label);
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
            near += std::fabs(moved - std::round(moved)) <= kFrameWidth + kTold && std::fabs(moved) < 1.5 ? 1 : 0;
        }
        return near >= LeastConsensus(wanted);
    }
    const size_t size = told.estimate_markers;
    if (2 * size <= kept.size() || size < LeastConsensus(wanted) || size < LargestFrame(kept, -kTold)) return false;
    std::vector<Sample> samples;
    for (size_t n = told.kept_from; n < told.samples.size(); ++n) {
        samples.push_back({told.samples[n], told.after_late_echo[n]});
    }
    for (double candidate : FrameEstimates(samples, size, kTold)) {
        if (std::fabs(candidate - estimate) <= kTold) return true;
    }
    return false;
}

bool NoConsensusAgrees(const Told& told, int wanted, bool may_pass_leap) {
    if (may_pass_leap) return true;
    const std::vector<double> kept = Kept(told);
    const size_t largest = LargestFrame(kept, -kTold);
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
    return may_pass_leap || LargestFrame(samples, kTold) >= static_cast<size_t>(wanted);
}

bool SurelyHaveItsMarkers(const std::vector<double>& samples, int wanted, bool may_pass_leap) {
    return !may_pass_leap && LargestFrame(samples, -kTold) >= static_cast<size_t>(wanted);
}

}  // namespace reckoning

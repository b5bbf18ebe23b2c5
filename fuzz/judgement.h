// What the program did in a call (the samples it took, its step or why it
// set nothing), from the values it keeps, judged against the fuzz targets'
// own reckoning of the stream and of the consensus.
#pragma once

#include <cstddef>
#include <cstdint>
#include <optional>
#include <vector>

#include "estimate.h"
#include "reckoning.h"
#include "samples.h"

namespace reckoning {

struct Told {
    std::vector<double> samples;     // seconds, each sample's offset as it was taken
    std::vector<int64_t> labels;     // the UTC second each stands for, as CountOf counts
    std::vector<bool> after_late_echo;  // each came, as the program kept it, after a late echo of its own
    size_t kept_from = 0;            // the first sample that the program kept: it dropped those before when
                                     // the service's '#' markers came
    std::optional<double> estimate;  // seconds, the offset the clock was stepped by
    size_t estimate_markers = 0;     // the samples of the frame that the estimate is of
    bool no_time_set = false;        // the call's samples had no consensus
};

// What the program did: the samples as it took them, the estimate that the call came to, and whether the
// call had its markers but no consensus of them.
Told ToldOf(const sequence::SampleSet& samples, const std::optional<sequence::CallEstimate>& estimate,
            bool no_consensus);

// The offsets of the samples that the program kept (from kept_from on), and of those it dropped.
std::vector<double> Kept(const Told& told);
std::vector<double> Dropped(const Told& told);

// The possible sample that each sample told is, matched in order by its offset and label, each of a later
// on-time byte than the one before (as early as possible, which leaves the most room for the rest);
// nothing when one of them is not possible.
std::optional<std::vector<Possible>> MatchSamples(const Told& told, const std::vector<Possible>& possible);

// Whether the step agrees with the consensus of the samples when the call wants wanted of them: the
// estimate of a frame of the size told that holds a majority and at least the least consensus, none
// larger for sure. When the chains may have passed a leap second, which moves earlier samples, only that
// the step lies near a least consensus of them, each moved by whole seconds.
bool StepAgrees(const Told& told, int wanted, bool may_pass_leap);

// Whether a call that set nothing for want of consensus surely had none.
bool NoConsensusAgrees(const Told& told, int wanted, bool may_pass_leap);

// Whether the call took no sample after the one at which a frame surely held wanted of them: of those it
// dropped, none at all.
bool StoppedInTime(const Told& told, int wanted, bool may_pass_leap);

// Whether the samples may have given a frame of wanted (the call may then stop taking them), and whether
// they surely did (it must).
bool MayHaveItsMarkers(const std::vector<double>& samples, int wanted, bool may_pass_leap);
bool SurelyHaveItsMarkers(const std::vector<double>& samples, int wanted, bool may_pass_leap);

}  // namespace reckoning

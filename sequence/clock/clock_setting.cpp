// The one step of the clock at the end of the markers, by the estimate of the
// frame that holds a majority of the call's samples, and the report of the
// new and old values.
#include "clock_setting.h"

#include <chrono>
#include <algorithm>
#include <cmath>
#include <cstdio>
#include <optional>
#include <string>

#include "consensus.h"
#include "estimate.h"
#include "platform.h"
#include "usno_reception.h"

namespace sequence {
namespace {

constexpr int kReportColumn = 40;

// Steps the clock by seconds, fraction and all, in one write of the platform's.
void StepClock(double seconds) {
    platform::StepClock(std::chrono::round<std::chrono::microseconds>(std::chrono::duration<double>(seconds)));
}

// What a query found: the service's time, the clock's offset from it and what the estimate was taken of.
void QueryReport(const CallEstimate& estimate, Service service) {
    platform::PrintLine();
    const ShownTime time = TimeShown(platform::ClockReading() + estimate.offset);
    platform::PrintLine("The service's time is: " + time.time + " on " + time.date + " (" + ServiceName(service) +
                        ").");
    char line[160];
    std::snprintf(line, sizeof line, "The clock is %.6f seconds %s it (spread %.6f seconds, %zu agreeing marker%s).",
                  std::fabs(estimate.offset), estimate.offset >= 0 ? "behind" : "ahead of", estimate.spread,
                  estimate.markers, estimate.markers == 1 ? "" : "s");
    platform::PrintLine(line);
    platform::PrintLine("Nothing was changed.");
}

// The new and old values; for a clock that a time daemon keeps, the one reading of a clock that was not
// touched, so that nothing looks like a step.
void Report(bool daemon, const ClockBefore& before) {
    platform::PrintLine();
    const ShownTime now = ClockShown();
    if (daemon) {
        platform::PrintLine("The clock was not touched: it reads " + now.time + " on " + now.date + ".");
        return;
    }
    platform::Print("The current time is: " + now.time);
    platform::TabToColumn(kReportColumn);
    platform::PrintLine("The OLD time was: " + before.OldTime);
    platform::Print("The current date is: " + now.date);
    platform::TabToColumn(kReportColumn);
    platform::PrintLine("The OLD date was: " + before.OldDate);
}

// The markers of the frame that the estimate left out, and why.
void TraceLeftOut(const FrameEstimate& estimate) {
    char line[128];
    if (estimate.after_late_echo > 0) {
        std::snprintf(line, sizeof line, "estimate leaves out %zu marker%s after a late echo", estimate.after_late_echo,
                      estimate.after_late_echo == 1 ? "" : "s");
        platform::Trace(line);
    }
    if (estimate.standing_apart > 0) {
        std::snprintf(line, sizeof line, "estimate leaves out %zu marker%s %.6f s ahead of the rest",
                      estimate.standing_apart, estimate.standing_apart == 1 ? "" : "s", estimate.apart_by);
        platform::Trace(line);
    }
}

// Hands the daemon the frame's estimate as its one sample of the call, stamped with a reading taken now:
// chronyd takes a reference clock's sample only when it is newer than the last and younger than 2^(poll+1)
// seconds, and an SHM segment holds one. The offset holds at any instant of a clock that nobody stepped
// since the markers; a daemon's slew of those few seconds is far below what a marker is worth.
void HandEstimate(const CallEstimate& estimate) {
    platform::HandDaemonSample(platform::ClockReading(), estimate.offset, estimate.leap);
}

}  // namespace

void ClockPreparation(SampleSet& samples, platform::ClockKeeper keeper, bool query) {
    const bool daemon = keeper != platform::ClockKeeper::kProgram;
    samples.Use = query ? SampleUse::kMeasure : daemon ? SampleUse::kHand : SampleUse::kStep;
    // Before the port is opened: a clock this process may not set would be found only after the paid call.
    if (samples.Use == SampleUse::kStep) platform::CheckClockSettable();
}

std::optional<CallEstimate> CallConsensus(const SampleSet& samples, Outcome& run_outcome) {
    // The frame that most samples agree on, and only it: never a mean of two frames. It is sorted.
    const std::vector<size_t> members = LargestFrameIndices(samples.Offsets);
    std::vector<double> frame;
    std::vector<FrameMarker> markers;
    for (const size_t index : members) {
        frame.push_back(samples.Offsets[index]);
        markers.push_back({samples.Offsets[index], KeptSample(samples, index).after_late_echo});
    }
    if (const std::optional<std::string> why = NoConsensus(samples.Offsets, static_cast<size_t>(samples.Samples), frame)) {
        platform::Trace("no time set: " + *why);
        platform::ErrorLine("no time set: " + *why);
        NoteOutcome(run_outcome, Outcome::kNoConsensus);
        return std::nullopt;
    }
    const FrameEstimate taken = Estimate(markers);
    TraceLeftOut(taken);
    // The leap announcement of the frame's latest line.
    const size_t latest = *std::max_element(members.begin(), members.end());
    const CallEstimate estimate{taken.offset, frame.back() - frame.front(), frame.size(),
                                KeptSample(samples, latest).line.leap};
    char line[112];
    std::snprintf(line, sizeof line, "estimate offset %+.6f of %zu markers", estimate.offset, estimate.markers);
    platform::Trace(line);
    return estimate;
}

void ClockSettingAndReport(const SampleSet& samples, const CallEstimate& estimate, ClockBefore& before,
                           Outcome& run_outcome) {
    if (samples.Use == SampleUse::kMeasure) {
        QueryReport(estimate, samples.From.value_or(kUsno));
        NoteOutcome(run_outcome, Outcome::kClockSet);
        return;
    }
    const bool daemon = samples.Use == SampleUse::kHand;
    if (daemon) {
        HandEstimate(estimate);
    } else {
        const ShownTime old = ClockShown();
        before.OldTime = old.time;
        before.OldDate = old.date;
        StepClock(estimate.offset);
    }
    Report(daemon, before);
    const char* plural = estimate.markers == 1 ? "" : "s";
    char line[112];
    if (daemon) {
        std::snprintf(line, sizeof line, "Offset handed to the time daemon: %+.3f seconds, from %zu agreeing marker%s.",
                      estimate.offset, estimate.markers, plural);
    } else {
        std::snprintf(line, sizeof line, "The clock was stepped by %+.3f seconds, from %zu agreeing marker%s.",
                      estimate.offset, estimate.markers, plural);
    }
    platform::PrintLine(line);
    // Only now: a step that the clock refused, or a sample the daemon's socket refused, is a fault, never a
    // clock set.
    NoteOutcome(run_outcome, Outcome::kClockSet);
}

}  // namespace sequence

// The one step of the clock at the end of the markers, by the estimate of the
// frame that holds a majority of the call's samples, and the report of the
// new and old values.
#include "clock_setting.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <optional>
#include <string>

#include "calendar.h"
#include "outcome.h"
#include "platform.h"
#include "run_state.h"
#include "samples.h"
#include "time_code.h"

namespace sequence {
namespace {

constexpr int kReportColumn = 40;
constexpr int64_t kMicrosecondsPerDay = 86'400'000'000;

// Sets the clock to its present reading plus seconds, fraction and all: the time of day, then the date.
void StepClock(double seconds) {
    const int64_t target = std::llround((platform::ClockReading() + seconds) * 1e6);  // local microseconds
    const int64_t days = target >= 0 ? target / kMicrosecondsPerDay : (target + 1) / kMicrosecondsPerDay - 1;
    const int64_t time = target - days * kMicrosecondsPerDay;  // [0, kMicrosecondsPerDay)
    // Refused before anything is set, so that the clock never gets the time without its date.
    if (!IsSettableDay(static_cast<int32_t>(days) + kMjdOfUnixEpoch)) {
        throw platform::Fault("Illegal function call", "the clock cannot take the day of the time to set");
    }
    char text[40];
    std::snprintf(text, sizeof text, "%lld:%02lld:%02lld.%06lld", static_cast<long long>(time / 3'600'000'000),
                  static_cast<long long>(time / 60'000'000 % 60), static_cast<long long>(time / 1'000'000 % 60),
                  static_cast<long long>(time % 1'000'000));
    platform::SetClockTime(text);
    std::string date;
    calendar::Mjd2Date(static_cast<int32_t>(days) + kMjdOfUnixEpoch, date);
    platform::SetClockDate(date);
}

void Report() {
    platform::PrintLine();
    platform::Print("The current time is: " + platform::ClockTime());
    platform::TabToColumn(kReportColumn);
    platform::PrintLine("The OLD time was: " + ThisRun.OldTime);
    platform::Print("The current date is: " + platform::ClockDate());
    platform::TabToColumn(kReportColumn);
    platform::PrintLine("The OLD date was: " + ThisRun.OldDate);
}

// Why the call's samples set nothing, or nothing when the largest frame may set the clock: it must hold a
// majority of them, and at least kLeastConsensus (or the samples the call wants, when fewer).
std::optional<std::string> NoConsensus(const std::vector<double>& frame) {
    const size_t samples = ThisRun.Offsets.size();
    const size_t least = std::min(kLeastConsensus, static_cast<size_t>(ThisRun.Samples));
    if (2 * frame.size() > samples && frame.size() >= least) return std::nullopt;
    if (frame.size() < least) {
        return "only " + std::to_string(frame.size()) + " of the call's samples agree, fewer than " +
               std::to_string(least);
    }
    std::string sizes;
    for (const size_t size : FrameSizes(ThisRun.Offsets)) sizes += (sizes.empty() ? "" : ", ") + std::to_string(size);
    return "the call's " + std::to_string(samples) + " samples fall into frames of " + sizes + ", none a majority";
}

}  // namespace

void ClockSettingAndReport() {
    // The frame that most samples agree on, and only it: never a mean of two frames.
    const std::vector<double> frame = LargestFrame(ThisRun.Offsets);
    if (const std::optional<std::string> why = NoConsensus(frame)) {
        platform::Trace("no time set: " + *why);
        platform::ErrorLine("no time set: " + *why);
        NoteOutcome(Outcome::kTimeout);
        return;
    }
    const size_t used = frame.size();
    const double estimate = Estimate(frame);
    char line[112];
    std::snprintf(line, sizeof line, "estimate offset %+.6f of %zu markers", estimate, used);
    platform::Trace(line);
    const bool daemon = platform::DaemonFeedOpen();
    if (!daemon) {
        ThisRun.OldTime = platform::ClockTime();
        ThisRun.OldDate = platform::ClockDate();
        StepClock(estimate);
    }
    Report();
    const char* plural = used == 1 ? "" : "s";
    if (daemon) {
        std::snprintf(line, sizeof line, "Offset handed to the time daemon: %+.3f seconds (%zu sample%s).", estimate,
                      used, plural);
    } else {
        std::snprintf(line, sizeof line, "The clock was stepped by %+.3f seconds, from %zu agreeing marker%s.",
                      estimate, used, plural);
    }
    platform::PrintLine(line);
    NoteOutcome(Outcome::kClockSet);
}

}  // namespace sequence

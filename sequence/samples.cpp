// The markers of a call that feeds a time daemon: how many it takes, the
// samples handed at each, and the median offset shown after the report.
#include <algorithm>
#include <cstdio>
#include <vector>

#include "platform.h"
#include "run_state.h"

namespace sequence {
namespace {

constexpr int16_t kDefaultSamples = 8;
constexpr int kMostSamples = 99;
// The last marker is taken by this many seconds after the start: the hang-up's two pauses and the
// modem's answer fit in the rest, before the watchdog's tick after kRunLimit.
constexpr float kLastMarkerBy = kRunLimit - 5.0f;

int16_t SamplesWanted() {
    const std::string text = platform::Environment("VEREVO_SAMPLES");
    if (text.empty()) return kDefaultSamples;
    const bool digits = text.size() <= 2 && text.find_first_not_of("0123456789") == std::string::npos;
    if (!digits || std::stoi(text) < 1) {
        throw platform::Fault("Illegal function call", "VEREVO_SAMPLES=\"" + text + "\": a whole number from 1 to " +
                                                           std::to_string(kMostSamples));
    }
    return static_cast<int16_t>(std::stoi(text));
}

double Median(std::vector<double> values) {
    std::sort(values.begin(), values.end());
    const size_t middle = values.size() / 2;
    return values.size() % 2 == 1 ? values[middle] : (values[middle - 1] + values[middle]) / 2;
}

}  // namespace

void ClockPreparation() { State.Samples = platform::ClockFeedsDaemon() ? SamplesWanted() : 1; }

bool CallHasItsMarkers() {
    State.Answered = true;
    // ACTS announces a leap second in its L field; USNO's lines leave it at 0. It goes with the sample that
    // the date completes.
    platform::SetClockLeap(State.LeapIndicator);
    const size_t handed = platform::HandedOffsets().size();
    if (handed + 1 >= static_cast<size_t>(State.Samples) || calendar::ElapsedSince(State.StartTime) >= kLastMarkerBy) {
        return true;
    }
    DateSetting();
    State.TimeLine.clear();
    return false;
}

void SettingDone() {
    const std::vector<double> offsets = platform::HandedOffsets();
    if (!offsets.empty()) {
        char line[96];
        std::snprintf(line, sizeof line, "Median offset handed to the time daemon: %+.3f seconds (%zu sample%s).",
                      Median(offsets), offsets.size(), offsets.size() == 1 ? "" : "s");
        platform::PrintLine(line);
    }
    NoteOutcome(Outcome::kClockSet);
}

}  // namespace sequence

// The one step of the clock at the end of the markers, and the report of the
// new and old values.
#include "clock_setting.h"

#include <chrono>
#include <cstdio>

#include "outcome.h"
#include "platform.h"
#include "run_state.h"
#include "samples.h"

namespace sequence {
namespace {

constexpr int kReportColumn = 40;

// Steps the clock by seconds, fraction and all, in one write of the platform's.
void StepClock(double seconds) {
    platform::StepClock(std::chrono::round<std::chrono::microseconds>(std::chrono::duration<double>(seconds)));
}

// The new and old values; for a clock that a time daemon keeps, the one reading of a clock that was not
// touched, so that nothing looks like a step.
void Report(bool daemon) {
    platform::PrintLine();
    if (daemon) {
        platform::PrintLine("The clock was not touched: it reads " + platform::ClockTime() + " on " +
                            platform::ClockDate() + ".");
        return;
    }
    platform::Print("The current time is: " + platform::ClockTime());
    platform::TabToColumn(kReportColumn);
    platform::PrintLine("The OLD time was: " + ThisRun.OldTime);
    platform::Print("The current date is: " + platform::ClockDate());
    platform::TabToColumn(kReportColumn);
    platform::PrintLine("The OLD date was: " + ThisRun.OldDate);
}

}  // namespace

void ClockSettingAndReport() {
    const size_t used = ThisRun.Offsets.size();
    const double median = Median(ThisRun.Offsets);
    char line[112];
    std::snprintf(line, sizeof line, "median offset %+.6f of %zu markers", median, used);
    platform::Trace(line);
    const bool daemon = platform::DaemonFeedOpen();
    if (!daemon) {
        ThisRun.OldTime = platform::ClockTime();
        ThisRun.OldDate = platform::ClockDate();
        StepClock(median);
    }
    Report(daemon);
    const char* plural = used == 1 ? "" : "s";
    if (daemon) {
        std::snprintf(line, sizeof line, "Median offset handed to the time daemon: %+.3f seconds (%zu sample%s).",
                      median, used, plural);
    } else {
        std::snprintf(line, sizeof line, "The clock was stepped by %+.3f seconds, the median of %zu marker%s.",
                      median, used, plural);
    }
    platform::PrintLine(line);
    NoteOutcome(Outcome::kClockSet);
}

}  // namespace sequence

// Whether daylight-saving time is in effect, the clock as it was before the
// call, and the hours between UTC and local time from TZ.
#include "zone.h"

#include "platform.h"
#include "run_state.h"

namespace sequence {
namespace {

// The rule always looks at the clock's present moment; it gets fresh copies.
int16_t DaylightFlag() {
    std::string date = platform::ClockDate();
    std::string time = platform::ClockTime();
    return calendar::IsDaylightTime(date, time);
}

// UtcOffset from TZ: only its first digit counts, wherever it stands; a zone without one leaves the offset at 0.
void FixUtcOffset() {
    const std::string zone = platform::Environment("TZ");
    if (zone.empty()) {
        platform::PrintLine("Time Zone not set");
        platform::PrintLine();
        platform::PrintLine("Assuming EST");
        ThisRun.UtcOffset = static_cast<int16_t>(5 - DaylightFlag());
        return;
    }
    for (char c : zone) {
        platform::Step();
        if (c >= '0' && c <= '9') {
            ThisRun.UtcOffset = static_cast<int16_t>((c - '0') - DaylightFlag());
            return;
        }
    }
}

}  // namespace

void DaylightSavingReport() {
    platform::Print("Daylight Savings Time is ");
    if (DaylightFlag() == 0) platform::Print("NOT ");
    platform::PrintLine("in effect.");
    platform::PrintLine();
}

void CaptureOldValuesAndZone() {
    ThisRun.OldTime = platform::ClockTime();
    ThisRun.OldDate = platform::ClockDate();
    FixUtcOffset();
    // A clock that keeps UTC is set back through the very offset that turns the service's UTC into local time.
    platform::SetClockUtcOffset(ThisRun.UtcOffset);
}

}  // namespace sequence

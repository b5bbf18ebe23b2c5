// Local time as the machine's zone rules show it, the zone's naming told,
// and the clock as it was before the call.
#include "zone.h"

#include <cmath>

#include "platform.h"

namespace sequence {

void DaylightSavingReport() {
    platform::Print("Daylight Savings Time is ");
    if (!platform::LocalTimeAt(platform::ClockReading()).daylight) platform::Print("NOT ");
    platform::PrintLine("in effect.");
    platform::PrintLine();
}

void CaptureOldValuesAndZone(ClockBefore& before) {
    // One reading gives both texts. Two readings either side of midnight could pair 23:59:59 with
    // the next day's date.
    const ShownTime old = ClockShown();
    before.OldTime = old.time;
    before.OldDate = old.date;
    switch (platform::MachineZone()) {
        case platform::ZoneNaming::kNamed: break;
        case platform::ZoneNaming::kNotSet:
            platform::PrintLine("Time Zone not set");
            platform::PrintLine();
            platform::PrintLine("Assuming UTC");
            break;
        case platform::ZoneNaming::kUnknown:
            platform::ErrorLine("TZ=" + platform::Environment("TZ") +
                                " names no zone on this machine; local times are UTC");
            break;
    }
}

ShownTime ClockShown() { return TimeShown(platform::ClockReading()); }

ShownTime TimeShown(double utc_seconds) {
    // Rounded before it is split into fields, so that the carry reaches the date: 23:59:59.6 shows
    // as 00:00:00 of the next day. floor also keeps times before 1970 right, where a cast would
    // cut towards zero: -1.7 becomes -2, not -1.
    const platform::LocalTime local = platform::LocalTimeAt(std::floor(utc_seconds + 0.5));
    // Both members are strings, so the compiler would not notice them swapped: the date comes
    // first, as ShownTime declares it.
    return {platform::DateText(local), platform::TimeText(local)};
}

}  // namespace sequence

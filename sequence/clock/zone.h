// Local time as the machine's zone rules show it: whether daylight-saving
// time is in effect, what names the zone, and the clock as it was before the
// call. The zone only shows the clock: the clock keeps UTC, and so do the
// samples and the step.
#pragma once

#include <string>

namespace sequence {

// The clock as it was before the call.
struct ClockBefore {
    std::string OldTime;            // the clock's local HH:MM:SS before the call
    std::string OldDate;            // the clock's local MM-DD-YYYY before the call
};

// "Daylight Savings Time is [NOT ]in effect." and an empty line, for the
// clock's present moment in the machine's zone: in effect while the zone's
// offset is larger than its smallest of that year.
void DaylightSavingReport();

// OldTime and OldDate of one reading of the clock; "Time Zone not set", an
// empty line and "Assuming UTC" when neither TZ nor /etc/localtime names a
// zone, and one warning on standard error when TZ names a zone that this
// machine does not have (local times are then UTC).
void CaptureOldValuesAndZone(ClockBefore& before);

// The clock's present moment in local time, rounded to the nearest second, as
// the report shows it: the date and the time from the one reading.
struct ShownTime {
    std::string date;  // MM-DD-YYYY
    std::string time;  // HH:MM:SS
};
ShownTime ClockShown();
// utc_seconds (UTC seconds since 01-01-1970) in local time the same way.
ShownTime TimeShown(double utc_seconds);

}  // namespace sequence

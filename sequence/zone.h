// Whether daylight-saving time is in effect, the clock as it was before the
// call, and the hours between UTC and local time from TZ.
#pragma once

namespace sequence {

// "Daylight Savings Time is [NOT ]in effect." and an empty line.
void DaylightSavingReport();
// OldTime, OldDate and UtcOffset from TZ; three lines when TZ is not set.
void CaptureOldValuesAndZone();

}  // namespace sequence

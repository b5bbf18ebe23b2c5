// The end of a call that has its markers: the clock stepped once by the
// median offset (or, for a time daemon, nothing set), and the report.
#pragma once

namespace sequence {

// Steps the clock by the median of the call's offsets, reading the old time
// and date just before; prints the new and old values and how many markers
// the median was taken of. A clock that feeds a time daemon is not stepped:
// the report says so with one reading of it, then shows the median handed to
// the daemon.
void ClockSettingAndReport();

}  // namespace sequence

// The fuzz targets' own reckoning of a received stream, written apart from
// the program's parsers: which bytes are on-time moments of whole lines,
// which of them are fresh and agree in chains of three, which bytes a chain
// may bridge, and the offset each would give. Exact where the rules make it
// tractable; where they leave the program a choice (which of several chains
// a line joins, which damaged marker a chain bridges), a bound: every sample
// the program may take is among the possible ones, with its offset. And a
// stream with no damage at all, whose samples every receiver must take.
#pragma once

#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "line_forms.h"

namespace reckoning {

// When a byte of the stream reached the program (seconds since the simulated machine's reset) and how
// many bytes had arrived after it, unread, when it was read.
struct Arrival {
    double at = 0;
    int backlog = 0;
};

// What the reckoning needs besides the stream: the clock read clock_start (UTC seconds since 01-01-1970) at
// the reset and has run freely since.
struct Setting {
    double clock_start = 0;
};

// A sample the program may take: of the on-time byte index, with this offset (seconds, the service's UTC
// at the byte's arrival less the clock's reading then).
struct Possible {
    size_t index = 0;
    size_t taken = 0;   // the byte at which the program takes it: index, or for USNO the CR after its '*'
    double offset = 0;
    int64_t label = 0;  // the UTC second it stands for, as CountOf counts
};

struct Reckoning {
    std::vector<Possible> possible;  // every sample the program may take, in stream order
    // A line at 23:59:60 or at a month's first midnight came: offsets taken before it may since have
    // moved by a whole second, with a leap second that the chain passed.
    bool may_pass_leap = false;
};

Reckoning Reckon(const std::string& stream, const std::vector<Arrival>& arrivals, const Setting& setting);

// A stream with no damage: from its start, nothing but blanks, line ends and a CONNECT line, then lines of
// one service each whole, with nothing but blanks between them (and for USNO nothing but the line's CR LF
// before its '*', and the '*''s own CR LF right after it), fresh with room to spare, counted by the
// service, one second after the other on time and labels, none near a leap second, their offsets within a
// few milliseconds of each other, the last taken before deadline (seconds since the reset), and no other
// marker among them. Of such a stream of at least samples + 2 lines, the on-time bytes and offsets of the
// third to the (samples + 2)th line: the samples that every receiver takes, with chains of three.
std::optional<std::vector<Possible>> CleanSamples(const std::string& stream, const std::vector<Arrival>& arrivals,
                                                  const Setting& setting, int samples, double deadline);

// Whether the clock can take the day of utc_seconds since 01-01-1970 (1980 to 2099).
bool Settable(double utc_seconds);

// Whether a clock that shows date ("MM-DD-YYYY") and time ("HH:MM:SS.hh", the hundredths cut off)
// was set to local_seconds since 01-01-1970.
bool ShowsLocalTime(const std::string& date, const std::string& time, double local_seconds);

// Local seconds since 01-01-1970 of utc_seconds, by the C library's rules of the process's zone (TZ), which
// the simulated machine shows its clock by.
double LocalOf(double utc_seconds);

// Local seconds since 01-01-1970 of a date and a time of day.
double LocalSeconds(int year, unsigned month, unsigned day, int seconds_of_day);

}  // namespace reckoning

// The fuzz targets' own reckoning of a received stream, written apart from
// the program's parsers: which bytes are on-time moments of valid time-code
// lines, which of them agree with an earlier one, and the offset each would
// give, so that every sample the program takes can be checked against it.
#pragma once

#include <cstddef>
#include <string>
#include <vector>

namespace reckoning {

enum class Service { kUsno, kActs, kEurope };

// A valid line as the stream announces it: its service, the UTC second and where its text begins.
struct Line {
    Service service = Service::kUsno;
    int mjd = 0;
    int hour = 0;
    int minute = 0;
    int second = 0;
    size_t start = 0;
};

// When a byte of the stream reached the program (seconds since the simulated machine's reset) and how
// many bytes had arrived after it, unread, when it was read.
struct Arrival {
    double at = 0;
    int backlog = 0;
};

// A byte that may be the on-time moment of a valid line, with that line.
struct Candidate {
    size_t index = 0;       // of the on-time byte in the stream
    char marker = 0;        // the marker character
    Line line;
    double arrival = 0;     // seconds since the reset
    double on_time = 0;     // arrival less the line's lateness
    double offset = 0;      // the service's local time at arrival less the clock's reading then
    bool fresh = false;     // read with at most three bytes behind it
    bool may_sample = false;  // fresh, counted by its service, no leap second, and agreeing with an earlier one
};

// Every candidate of the stream, in stream order. The clock read clock_start (local seconds since
// 01-01-1970) at the reset and has run freely since; local time is UTC less utc_offset hours. For USNO,
// whose line stands apart from its marker, each line that may go with a '*' gives a candidate.
std::vector<Candidate> Reckon(const std::string& stream, const std::vector<Arrival>& arrivals, int utc_offset,
                              double clock_start);

// Whether a sample the program took at the byte index with this offset is one the stream allows, the
// offset moved by at most leaps whole seconds (the leap seconds that the chain passed after it).
bool Explains(const std::vector<Candidate>& candidates, size_t index, double offset, int leaps);

// How many leap seconds a chain of the candidates may pass: the midnights that begin a month.
int LeapsWithin(const std::vector<Candidate>& candidates);

// Whether the clock can take the day of local_seconds since 01-01-1970 (1980 to 2099).
bool Settable(double local_seconds);

// Whether a clock that shows date ("MM-DD-YYYY") and time ("HH:MM:SS.hh", the hundredths cut off)
// was set to local_seconds since 01-01-1970.
bool ShowsLocalTime(const std::string& date, const std::string& time, double local_seconds);

// Local seconds since 01-01-1970 of a date and a time of day.
double LocalSeconds(int year, unsigned month, unsigned day, int seconds_of_day);

// The median of values (the mean of the middle two of an even count).
double MedianOf(std::vector<double> values);

}  // namespace reckoning

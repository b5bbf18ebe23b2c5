// What the time codes of every service share: a line read into numbers, its
// on-time marker as it arrived, and the checks that do not depend on the
// service's form.
#pragma once

#include <array>
#include <chrono>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

#include "civil_date.h"

namespace sequence {

// A service whose lines the program reads, known by the name the program
// tells of it; each service's own file names its own (usno_reception.h's kUsno).
// Markers of two services never agree, whatever their lines say.
struct Service {
    const char* name = "";

    friend constexpr bool operator==(Service a, Service b) { return std::string_view(a.name) == b.name; }
};

// The service's name in what the program tells: "USNO", "NIST" (ACTS), and
// "PTB" for the European code, whichever institute sends it.
const char* ServiceName(Service service);

// A time-code line whose fields have all been checked: the UTC second it
// announces and its leap-second announcement.
struct TimeCode {
    Service service;
    int32_t mjd = 0;      // the UTC day, Modified Julian Date
    int32_t hour = 0;     // UTC, [0, 23]
    int32_t minute = 0;   // [0, 59]
    int32_t second = 0;   // [0, 60]; 60 only as 23:59:60 on the last day of a month, an inserted leap second
    int16_t leap = 0;     // 0 none, 1 a second inserted at the end of the UTC month, 2 one deleted
};

// An on-time marker as the program read it.
struct OnTimeMarker {
    Service service;               // whose form it stands in
    std::optional<TimeCode> line;  // its line, or nothing when no whole valid line goes with it
    bool in_place = false;         // it stands where its service's form puts it, its line of the right length
                                   // whatever its digits (always, with a whole line)
    char marker = 0;               // the marker character as received
    double arrival = 0;            // monotonic seconds when the program read it
    double clock = 0;              // the clock at that moment, UTC seconds since 01-01-1970
    double lateness = 0;           // seconds from the moment the line announces to the arrival, by the
                                   // physics of the line (character time, the service's own offset)
    bool counts = false;           // the service's rules let it set the clock (ACTS: '#', or '*' without
                                   // loop-back); it still needs the agreement of the marker before it
    bool after_late_echo = false;  // it came while a late echo of the program's may swell the service's
                                   // advance: it may be early, and is never taken as least delayed
};

// MJD 40587 is 01-01-1970, the first day of std::chrono's system clock.
inline constexpr int32_t kMjdOfUnixEpoch = civil::kMjdOf1970;

// The calendar date of a Modified Julian Date, and back.
std::chrono::year_month_day DateOfMjd(int32_t mjd);
int32_t MjdOfDate(std::chrono::year_month_day date);

// Whether the clock can take the dates of mjd (01-01-1980 to 12-31-2099).
bool IsSettableDay(int32_t mjd);

// Whether hour:minute:second is a time of day of the UTC day mjd: a second 60
// only as 23:59:60 at the end of a month, where leap seconds fall.
bool IsTimeOfDay(int32_t mjd, int32_t hour, int32_t minute, int32_t second);

// Whether buffer ends in length bytes, none a line end, right after a line feed:
// a line of that length whole, whatever its characters.
bool EndsInALineOf(std::string_view buffer, size_t length);

// Whether c is an on-time marker: '*', or '#' from a service that measured the line.
constexpr bool IsMarker(char c) { return c == '*' || c == '#'; }

// Whether line has form, column by column: d a digit, s a sign ('+' or '-'),
// m an on-time marker ('*' or '#'); a code of the caller's own where
// own_code says whether c is one of its kind (nothing: not its code); any
// other character stands as itself.
bool HasForm(std::string_view line, std::string_view form,
             std::optional<bool> (*own_code)(char code, char c) = nullptr);

// The value of the width digits at position first (from 1) of text; -1
// unless all of them are there and are digits.
int32_t DigitsAt(const std::string& text, size_t first, size_t width);

// A marker after which more than this many bytes had already arrived when it
// was read waited in the port for that many character times or more: it is
// not on time any more. The marker's own line end follows it at once.
inline constexpr int kFreshBacklog = 3;

// A byte of the call and the monotonic seconds at which the program read it.
struct ArrivedByte {
    char byte = 0;
    double at = 0;
};

// The call's latest bytes that the time-code handling keeps: enough to look
// back from a marker past its line end into the line before.
inline constexpr size_t kRecentBytes = 32;

// The bytes a call has received.
struct ReceivedBytes {
    std::string RxBuffer;           // received bytes not yet discarded
    char LastReceived = 0;          // the byte that the latest receive step appended to RxBuffer
    int Backlog = 0;                // bytes that had already arrived after it, still unread
    std::array<ArrivedByte, kRecentBytes> RecentBytes{};  // ring of the call's latest bytes as they were read
    uint64_t BytesArrived = 0;      // bytes of the call handled; the latest is RecentBytes[(BytesArrived - 1) % kRecentBytes]
};

// The byte places before the one just received (0: that one), while the
// call's recent bytes still hold it; nothing before the call has had as many.
std::optional<ArrivedByte> ByteBefore(const ReceivedBytes& bytes, int places);

// Whether the byte just received, read at arrival (monotonic seconds), came
// in a burst with the bytes before it (line_timing.h); it does when the call
// has not yet had kBurstLookBack bytes before it.
bool CameInABurst(const ReceivedBytes& bytes, double arrival);

// Whether the byte just received, read at arrival (monotonic seconds), is on
// time: it did not wait in the port behind more than kFreshBacklog bytes,
// nor come in a burst.
bool ArrivedOnTime(const ReceivedBytes& bytes, double arrival);

// Whether the on-time byte just received, read at arrival, is on time
// (ArrivedOnTime); one that came in a burst the trace says.
bool IsFresh(const ReceivedBytes& bytes, double arrival);

// The marker character read at arrival (monotonic seconds) with the clock's
// reading at that moment, taken now and set back by the monotonic seconds since.
OnTimeMarker MarkerArrivedAt(char marker, double arrival);

// The UTC second a line announces, as seconds since 01-01-1970 with leap
// seconds not counted: an inserted 23:59:60 gives the next midnight's count.
int64_t UtcSeconds(const TimeCode& line);

// The day (MJD) of utc_seconds since 01-01-1970.
int32_t UtcDay(double utc_seconds);

// The service's UTC at the marker's arrival (seconds since 01-01-1970): the
// line's UTC second plus the marker's lateness.
double ServiceTimeAtArrival(const OnTimeMarker& marker);

}  // namespace sequence

// The fuzz targets' own reading of each service's time-code line, written
// from the forms themselves and apart from the program's parsers: where a
// line stands in a stream, the second it tells, and whether it is surely
// whole (every field right, as a receiver must take it) or may be (the form
// and the fields that give the second, so that every line a receiver takes
// passes).
#pragma once

#include <cstddef>
#include <cstdint>
#include <optional>
#include <string_view>

namespace reckoning {

enum class Service { kUsno, kActs, kEurope };

// A line as the stream tells it.
struct Line {
    Service service = Service::kUsno;
    int mjd = 0;     // the UTC day
    int hour = 0;    // UTC
    int minute = 0;
    int second = 0;  // 60 only as 23:59:60 of a month's last day
    int leap = 0;    // the announcement: 0 none, 1 a second inserted at the month's end, 2 one deleted
    bool sure = false;  // every field checked; otherwise only its form and the fields of its second
    size_t start = 0;   // where its text begins in the stream
};

// How sure a reading must be.
enum class Reading { kMayBe, kSurely };

// Lines whose text begins at start: USNO "jjjjj nnn hhmmss UTC"; ACTS
// "JJJJJ YR-MO-DA HH:MM:SS TT L DUT1 msADV UTC(NIST) m", its marker in column
// 50; the European line of 78 characters, its marker last. With kMayBe a line
// that only may be whole is given too, not sure.
std::optional<Line> UsnoAt(std::string_view stream, size_t start, Reading reading);
std::optional<Line> ActsAt(std::string_view stream, size_t start, Reading reading);
std::optional<Line> EuropeAt(std::string_view stream, size_t start, Reading reading);

// Whether the text at start has the form of an ACTS line up to its marker, or of a European line up to its
// CR, whatever the values of its fields.
bool ActsFormAt(std::string_view stream, size_t start);
bool EuropeFormAt(std::string_view stream, size_t start);

// The columns from a line's start to its on-time byte: ACTS's marker; the
// European code's CR after its marker.
inline constexpr size_t kActsToMarker = 49;
inline constexpr size_t kEuropeToCarriageReturn = 78;
// A USNO line's characters before its CR.
inline constexpr size_t kUsnoLength = 20;

// The UTC second a line tells, seconds since 01-01-1970 with leap seconds
// not counted (23:59:60 counts as the next midnight).
int64_t CountOf(const Line& line);

// Whether b tells the second right after a's: one second on, or the inserted
// 23:59:60 and the second after it, or midnight after a deleted 23:59:59.
bool Follows(const Line& a, const Line& b);

// Whether the UTC second count lies in the last minute of a month, where a
// leap second may fall, or is the 23:59:60 itself.
bool InLeapMinute(const Line& line);
bool InLeapMinute(int64_t count);

// Whether mjd is a month's first day.
bool BeginsMonth(int mjd);

}  // namespace reckoning

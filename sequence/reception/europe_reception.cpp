// The European telephone time code: every field of a line checked against the
// others (local time against UTC, the local date's weekday, ISO week and day
// of the year, the MJD against the UTC date), and the loop-back of its markers.
#include "europe_reception.h"

#include <cstdlib>

#include "civil_date.h"
#include "platform.h"

namespace sequence {
namespace {

using std::chrono::sys_days;
using std::chrono::year_month_day;

// The form, column by column from 0: d a digit, h the hour's separator (':',
// or 'A' / 'B' in the hour counted twice when summer time ends), z the
// designation of the local time (letters, then blanks), s a sign, l the
// leap-second announcement's first character ('+', '-' or '0'), t any
// printable text, m the marker; everything else stands as it is.
constexpr std::string_view kForm =
    "dddd-dd-dd ddhdd:dd zzzz ddddddddddddddddddddddddddddds"
    "dlddddddttttttttttttttm";
static_assert(kForm.size() == 78, "the marker stands in column 77");
constexpr size_t kMarkerColumn = 77;
// Local legal time differs from UTC by whole quarter hours, at most 14 hours either way; the names of
// Central European time and its summer time say their offsets.
constexpr int kQuarterHour = 15;
constexpr int kLargestZoneMinutes = 14 * 60;
struct KnownZone {
    std::string_view designation;  // columns 20 to 23
    int minutes;                   // local time less UTC
};
constexpr KnownZone kKnownZones[] = {{"MEZ ", 60}, {"MESZ", 120}};

// The codes of the European form that the shared ones do not cover.
std::optional<bool> EuropeCode(char code, char c) {
    switch (code) {
        case 'h': return c == ':' || c == 'A' || c == 'B';
        case 'z': return (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || c == ' ';
        case 'l': return c == '+' || c == '-' || c == '0';
        case 't': return c >= ' ' && c <= '~';
        default: return std::nullopt;
    }
}

// The designation of the local time: letters, then blanks.
bool IsDesignation(std::string_view designation) {
    const size_t letters = designation.find(' ');
    return letters != 0 && (letters == std::string_view::npos ||
                            designation.find_first_not_of(' ', letters) == std::string_view::npos);
}

// Whether zone_minutes, local time less UTC, may stand with the designation: the offset of a known name,
// else a whole number of quarter hours within the largest zone.
bool ZoneFits(std::string_view designation, int64_t zone_minutes) {
    for (const KnownZone& zone : kKnownZones) {
        if (designation == zone.designation) return zone_minutes == zone.minutes;
    }
    return zone_minutes % kQuarterHour == 0 && std::llabs(zone_minutes) <= kLargestZoneMinutes;
}

bool IsOfForm(std::string_view line) {
    return HasForm(line, kForm, EuropeCode) && IsDesignation(line.substr(20, 4));
}

// The number in columns first to first + width - 1 (from 0) of a line of the form.
int32_t Field(std::string_view line, size_t first, size_t width) {
    return DigitsAt(std::string(line.substr(first, width)), 1, width);
}

std::optional<year_month_day> DateAt(std::string_view line, size_t year, size_t month, size_t day) {
    const year_month_day date{std::chrono::year{Field(line, year, 4)},
                              std::chrono::month{static_cast<unsigned>(Field(line, month, 2))},
                              std::chrono::day{static_cast<unsigned>(Field(line, day, 2))}};
    return date.ok() ? std::optional(date) : std::nullopt;
}

bool ChangeoverIsATime(std::string_view line) {
    const int32_t month = Field(line, 31, 2), day = Field(line, 33, 2), hour = Field(line, 35, 2);
    return month >= 1 && month <= 12 && day >= 1 && day <= 31 && hour <= 23;
}

// 1 or 2 while a second inserted or deleted at the end of the UTC month is announced, else 0.
std::optional<int16_t> LeapIndicator(std::string_view line, year_month_day utc_date) {
    const char sign = line[56];
    const int32_t month = Field(line, 57, 2);
    if (sign == '0') return month == 0 ? std::optional<int16_t>(0) : std::nullopt;
    if (month < 1 || month > 12) return std::nullopt;
    if (static_cast<unsigned>(utc_date.month()) != static_cast<unsigned>(month)) return int16_t{0};
    return static_cast<int16_t>(sign == '+' ? 1 : 2);
}

}  // namespace

std::optional<TimeCode> EuropeLine(std::string_view line) {
    if (!IsOfForm(line)) return std::nullopt;
    const std::optional<year_month_day> local = DateAt(line, 0, 5, 8);
    const std::optional<year_month_day> utc = DateAt(line, 37, 41, 43);
    if (!local || !utc) return std::nullopt;
    const int32_t mjd = MjdOfDate(*utc);
    const int32_t hour = Field(line, 45, 2), minute = Field(line, 47, 2), second = Field(line, 17, 2);
    const int32_t local_hour = Field(line, 11, 2), local_minute = Field(line, 14, 2);
    if (Field(line, 49, 5) != mjd || !IsSettableDay(mjd) || !IsTimeOfDay(mjd, hour, minute, second)) {
        return std::nullopt;
    }
    if (local_hour > 23 || local_minute > 59) return std::nullopt;
    const int64_t zone_minutes = (sys_days{*local} - sys_days{*utc}).count() * 1440LL +
                                 (local_hour * 60 + local_minute) - (hour * 60 + minute);
    if (!ZoneFits(line.substr(20, 4), zone_minutes)) return std::nullopt;
    const bool local_day_right = static_cast<unsigned>(Field(line, 25, 1)) ==
                                     std::chrono::weekday{sys_days{*local}}.iso_encoding() &&
                                 Field(line, 26, 2) == civil::IsoWeek(*local) &&
                                 Field(line, 28, 3) == civil::DayOfYear(*local);
    const std::optional<int16_t> leap = LeapIndicator(line, *utc);
    if (!local_day_right || !ChangeoverIsATime(line) || !leap) return std::nullopt;
    return TimeCode{kEurope, mjd, hour, minute, second, *leap};
}

LineEnd EuropeReception::Ends(const ReceivedBytes& bytes) const {
    const std::string_view buffer = bytes.RxBuffer;
    const bool at_marker = IsMarker(bytes.LastReceived);
    if (!at_marker && bytes.LastReceived != '\r') return LineEnd::kNone;
    const std::string_view line = buffer.substr(0, at_marker ? buffer.size() : buffer.size() - 1);
    if (line.size() >= kForm.size() && IsOfForm(line.substr(line.size() - kForm.size()))) return LineEnd::kItsForm;
    // A line of the length whose characters were damaged, its marker still in its column.
    return EndsInALineOf(line, kForm.size()) && IsMarker(line.back()) ? LineEnd::kItsLength : LineEnd::kNone;
}

std::optional<OnTimeMarker> EuropeReception::Marker(const ReceivedBytes& bytes, MarkerCount& count, Loopback& loopback,
                                                    platform::SerialPort& port, double arrival) {
    if (bytes.LastReceived != '\r') {
        // The marker, echoed as it arrives, before anything else, its line's digits damaged or not, so that
        // the service measures the line; not one that waited in the port or came in a burst, whose echo would
        // measure the wait.
        if (ArrivedOnTime(bytes, arrival)) EchoMarker(loopback, port, bytes, arrival);
        CountMarker(count, bytes.LastReceived);
        return std::nullopt;
    }
    if (!IsFresh(bytes, arrival)) return std::nullopt;
    OnTimeMarker marker = MarkerArrivedAt(bytes.LastReceived, arrival);
    const std::string_view line = std::string_view(bytes.RxBuffer).substr(bytes.RxBuffer.size() - 1 - kForm.size());
    marker.service = kEurope;
    marker.in_place = true;
    marker.marker = line[kMarkerColumn];
    // Its own echo has not yet been timed: the byte it waits for is this CR.
    marker.after_late_echo = AdvanceSwollen(loopback);
    marker.line = EuropeLine(line.substr(0, kForm.size()));
    // The line is advanced so that its CR ends on the second: by the assumed delay for '*', by the measured
    // one for '#'. The program reads the CR when it has ended.
    marker.lateness = 0;
    JudgeMarker(count, marker);
    return marker;
}

}  // namespace sequence

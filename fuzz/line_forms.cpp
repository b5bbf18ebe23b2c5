// The services' lines read by rules written here from the forms themselves.
#include "line_forms.h"

#include <chrono>
#include <cstdlib>

namespace reckoning {
namespace {

using namespace std::chrono;

// sys_days counts from 01-01-1970, so this shift turns its day numbers into MJD and back: MJD
// 44239 is day 3652, 01-01-1980.
constexpr int kMjdOf1970 = 40587;
constexpr int kFirstMjd = 44239, kLastMjd = 88068;  // 01-01-1980, 12-31-2099
constexpr int64_t kDay = 86400;

year_month_day DateOf(int mjd) { return year_month_day{sys_days{days{mjd - kMjdOf1970}}}; }
int MjdOf(year_month_day date) { return static_cast<int>(sys_days{date}.time_since_epoch().count()) + kMjdOf1970; }

// Asking whether the next day is a first spares a table of month lengths and the leap-year rule.
bool LastOfMonth(int mjd) { return DateOf(mjd + 1).day() == day{1}; }

// The number in text[at, at + width), or -1 unless it is all digits and inside the text.
int Number(std::string_view text, size_t at, size_t width) {
    // Since -1 is no possible value of a field, callers can let their range checks reject it.
    if (at + width > text.size()) return -1;
    int value = 0;
    for (size_t i = at; i < at + width; ++i) {
        if (text[i] < '0' || text[i] > '9') return -1;
        value = value * 10 + (text[i] - '0');
    }
    return value;
}

// Whether text matches the pattern column by column: '9' a digit, '?' anything, other characters themselves.
bool Matches(std::string_view text, std::string_view pattern) {
    // A line cut off by the end of the stream is shorter than its pattern and fails here, so
    // callers may index fixed columns once this has returned true.
    if (text.size() != pattern.size()) return false;
    for (size_t i = 0; i < pattern.size(); ++i) {
        if (pattern[i] == '9' ? (text[i] < '0' || text[i] > '9') : pattern[i] != '?' && pattern[i] != text[i]) {
            return false;
        }
    }
    return true;
}

// A second of the UTC day mjd, on a day the clock can take: 60 only as 23:59:60 of a month's last day.
bool ValidSecond(int mjd, int hour, int minute, int second) {
    // The negative checks also catch the -1 that Number gives for a bad field.
    if (mjd < kFirstMjd || mjd > kLastMjd || hour < 0 || hour > 23 || minute < 0 || minute > 59 || second < 0) {
        return false;
    }
    return second < 60 || (second == 60 && hour == 23 && minute == 59 && LastOfMonth(mjd));
}

unsigned DayOfYear(year_month_day date) {
    // January 1 is 0 days after itself, hence the 1 added: February 1 is day 32.
    return static_cast<unsigned>((sys_days{date} - sys_days{date.year() / January / 1}).count()) + 1;
}

// The ISO week: that of the date's Thursday, counted in the Thursday's year.
unsigned IsoWeek(year_month_day date) {
    const sys_days day_of{date};
    // iso_encoding runs from Monday 1 to Sunday 7, so 4 minus it leads to the Thursday of the same
    // week. 01-01-2021, a Friday, goes back one day to 12-31-2020, day 366, and (366 - 1) / 7 + 1
    // gives week 53.
    const year_month_day thursday{day_of + days{4 - static_cast<int>(weekday{day_of}.iso_encoding())}};
    return (DayOfYear(thursday) - 1) / 7 + 1;
}

// The date "YYYY-MM-DD" at at, or "YYYYMMDD" when dashed is false.
std::optional<year_month_day> DateAt(std::string_view text, size_t at, bool dashed) {
    const size_t step = dashed ? 1 : 0;
    // With dashes the month and day stand at at + 5 and at + 8, without them at at + 4 and at + 6.
    const int y = Number(text, at, 4), m = Number(text, at + 4 + step, 2), d = Number(text, at + 6 + 2 * step, 2);
    // Must come before the casts to unsigned below, which would turn -1 into a large number.
    if (y < 0 || m < 0 || d < 0) return std::nullopt;
    const year_month_day date{year{y}, month{static_cast<unsigned>(m)}, day{static_cast<unsigned>(d)}};
    // Rejects days that the month does not have, such as February 30.
    return date.ok() ? std::optional(date) : std::nullopt;
}

// The European designation of local time in columns 20 to 23: letters, then blanks.
bool IsDesignation(std::string_view zone) {
    size_t letters = 0;
    while (letters < zone.size() && ((zone[letters] >= 'A' && zone[letters] <= 'Z') ||
                                     (zone[letters] >= 'a' && zone[letters] <= 'z'))) {
        ++letters;
    }
    // "MEZ " and four letters pass; four blanks, or a letter after a blank, do not.
    return letters > 0 && zone.find_first_not_of(' ', letters) == std::string_view::npos;
}

// The European leap-second field, columns 56 to 58: "000", or a sign and the month at whose end it falls;
// announced (1 inserted, 2 deleted) during that month only. Nothing when the field is malformed.
std::optional<int> EuropeLeap(std::string_view text, year_month_day utc) {
    const int month_number = Number(text, 57, 2);
    if (text[56] == '0') return month_number == 0 ? std::optional(0) : std::nullopt;
    if ((text[56] != '+' && text[56] != '-') || month_number < 1 || month_number > 12) return std::nullopt;
    // A well-formed field for another month is no error, only no announcement yet: "+06" gives 1
    // in June and 0 in May, by the UTC date.
    if (static_cast<int>(static_cast<unsigned>(utc.month())) != month_number) return 0;
    return text[56] == '+' ? 1 : 2;
}

}  // namespace

std::optional<Line> UsnoAt(std::string_view stream, size_t start, Reading) {
    // substr throws when start is beyond the end of the stream, so start must be at most its size;
    // this holds for the other forms too.
    const std::string_view text = stream.substr(start, kUsnoLength);
    if (!Matches(text, "99999 999 999999 UTC")) return std::nullopt;
    const int mjd = Number(text, 0, 5);
    // The reading does not matter here: each field is checked in any case, so a line that is given
    // is sure. The form has no announcement, hence leap 0.
    const Line line{Service::kUsno, mjd, Number(text, 10, 2), Number(text, 12, 2), Number(text, 14, 2), 0, true, start};
    if (!ValidSecond(mjd, line.hour, line.minute, line.second)) return std::nullopt;
    // The day of the year repeats what the MJD says, and the two must agree: 49172 is 07-04-1993,
    // so the field must be 185.
    if (Number(text, 6, 3) != static_cast<int>(DayOfYear(DateOf(mjd)))) return std::nullopt;
    return line;
}

bool ActsFormAt(std::string_view stream, size_t start) {
    const std::string_view text = stream.substr(start, kActsToMarker + 1);
    // Column 29 is the sign of DUT1 and column 49 the marker. Both are '?' in the pattern, and
    // they may be read only after Matches has confirmed the length.
    return Matches(text, "99999 99-99-99 99:99:99 99 9 ?.9 999.9 UTC(NIST) ?") && (text[29] == '+' || text[29] == '-') &&
           (text[49] == '*' || text[49] == '#');
}

bool EuropeFormAt(std::string_view stream, size_t start) {
    const std::string_view text = stream.substr(start, kEuropeToCarriageReturn);
    // Columns 13, 54 and 56 are the hour's separator and two signs, 20 to 23 the zone, 63 to 76 free text,
    // 77 the marker: each checked below.
    constexpr std::string_view kPattern =
        "9999-99-99 99?99:99 ???? "
        "99999999999999999999999999999"
        "?9?999999"
        "??????????????"
        "?";
    // Ties the pattern to the column count, so that a change to one without the other does not
    // compile.
    static_assert(kPattern.size() == kEuropeToCarriageReturn);
    if (!Matches(text, kPattern) || !IsDesignation(text.substr(20, 4))) return false;
    if (text[13] != ':' && text[13] != 'A' && text[13] != 'B') return false;
    if (text[54] != '+' && text[54] != '-') return false;
    if (text[56] != '+' && text[56] != '-' && text[56] != '0') return false;
    if (text[77] != '*' && text[77] != '#') return false;
    for (size_t i = 63; i < 77; ++i) {
        // Bytes from 0x80 up fail whether char is signed (they are then below ' ') or unsigned
        // (above '~').
        if (text[i] < ' ' || text[i] > '~') return false;
    }
    return true;
}

std::optional<Line> ActsAt(std::string_view stream, size_t start, Reading) {
    if (!ActsFormAt(stream, start)) return std::nullopt;
    const std::string_view text = stream.substr(start, kActsToMarker + 1);
    const int mjd = Number(text, 0, 5);
    const int leap = Number(text, 27, 1);
    // The form admits any digit for the announcement, but only 0 to 2 have a meaning in
    // Line::leap.
    if (mjd < kFirstMjd || mjd > kLastMjd || leap > 2) return std::nullopt;
    const year_month_day date = DateOf(mjd);
    // The year has two digits, so only its remainder by 100 is compared; the MJD range has already
    // settled the century.
    if (Number(text, 6, 2) != static_cast<int>(date.year()) % 100 ||
        Number(text, 9, 2) != static_cast<int>(static_cast<unsigned>(date.month())) ||
        Number(text, 12, 2) != static_cast<int>(static_cast<unsigned>(date.day()))) {
        return std::nullopt;
    }
    const Line line{Service::kActs, mjd, Number(text, 15, 2), Number(text, 18, 2), Number(text, 21, 2), leap, true,
                    start};
    if (!ValidSecond(mjd, line.hour, line.minute, line.second)) return std::nullopt;
    return line;
}

std::optional<Line> EuropeAt(std::string_view stream, size_t start, Reading reading) {
    if (!EuropeFormAt(stream, start)) return std::nullopt;
    const std::string_view text = stream.substr(start, kEuropeToCarriageReturn);
    const std::optional<year_month_day> local = DateAt(text, 0, true);
    const std::optional<year_month_day> utc = DateAt(text, 37, false);
    if (!local || !utc) return std::nullopt;
    const int mjd = MjdOf(*utc);
    // The UTC field holds only hours and minutes, so the second comes from the local time in
    // column 17. The line starts out as not sure until the remaining fields are checked.
    Line line{Service::kEurope, mjd, Number(text, 45, 2), Number(text, 47, 2), Number(text, 17, 2), 0, false, start};
    if (Number(text, 49, 5) != mjd || !ValidSecond(mjd, line.hour, line.minute, line.second)) return std::nullopt;
    const int local_hour = Number(text, 11, 2), local_minute = Number(text, 14, 2);
    // The form checks only for digits, so an hour such as 29 gets this far.
    if (local_hour > 23 || local_minute > 59) return std::nullopt;
    // Local time minus UTC in minutes, with the difference in date included: local 00:30 on July 5
    // against UTC 22:30 on July 4 is 1440 + 30 - 1350 = 120.
    const long zone = (sys_days{*local} - sys_days{*utc}).count() * 1440L + local_hour * 60 + local_minute -
                      (line.hour * 60 + line.minute);
    // Central European time and its summer time are named for their offsets; any other zone keeps to
    // quarter hours.
    const std::string_view designation = text.substr(20, 4);
    const bool zone_named = (designation != "MEZ " || zone == 60) && (designation != "MESZ" || zone == 120);
    if (zone % 15 != 0 || std::labs(zone) > 14 * 60 || !zone_named) return std::nullopt;

    const std::optional<int> leap = EuropeLeap(text, *utc);
    // A malformed field counts as no announcement here, and its missing value makes the line not
    // sure below.
    line.leap = leap.value_or(0);
    const bool local_day = Number(text, 25, 1) == static_cast<int>(weekday{sys_days{*local}}.iso_encoding()) &&
                           Number(text, 26, 2) == static_cast<int>(IsoWeek(*local)) &&
                           Number(text, 28, 3) == static_cast<int>(DayOfYear(*local));
    const int change_month = Number(text, 31, 2), change_day = Number(text, 33, 2), change_hour = Number(text, 35, 2);
    // Only the ranges are checked, not whether the month has such a day or whether the zone
    // changes then.
    const bool changeover = change_month >= 1 && change_month <= 12 && change_day >= 1 && change_day <= 31 &&
                            change_hour <= 23;
    // None of these fields gives the second, so an error in one does not reject the line under
    // kMayBe; it only leaves it not sure.
    line.sure = leap && local_day && changeover;
    if (reading == Reading::kSurely && !line.sure) return std::nullopt;
    return line;
}

int64_t CountOf(const Line& line) {
    // Widened before multiplying, as an int could overflow for later days. Second 60 simply adds
    // up to the next midnight.
    return (static_cast<int64_t>(line.mjd) - kMjdOf1970) * kDay + line.hour * 3600LL + line.minute * 60LL + line.second;
}

bool Follows(const Line& a, const Line& b) {
    const bool b_midnight = b.hour == 0 && b.minute == 0 && b.second == 0;
    const bool a_ends_day = a.hour == 23 && a.minute == 59;
    // Settled before counts are compared, because 23:59:60 shares its count with the next
    // midnight: the step from it to 00:00:00 is 0, and the step to 00:00:01 would wrongly pass as
    // 1.
    if (b.second == 60) return a.mjd == b.mjd && a_ends_day && a.second == 59;
    if (a.second == 60) return b.mjd == a.mjd + 1 && b_midnight;
    const int64_t step = CountOf(b) - CountOf(a);
    if (step == 1) return true;
    // With 23:59:59 deleted, 23:59:58 is followed by midnight, a step of 2 in the count. That is
    // allowed at any month's end, whether or not the lines announce it.
    return a_ends_day && a.second == 58 && LastOfMonth(a.mjd) && b.mjd == a.mjd + 1 && b_midnight;
}

bool InLeapMinute(int64_t count) {
    const int mjd = static_cast<int>(count / kDay) + kMjdOf1970;
    // The last 60 counts of a day, from 86340 on. The count must not be negative, since division
    // rounds toward zero.
    return count % kDay >= kDay - 60 && LastOfMonth(mjd);
}

// 23:59:60 has the count of the next midnight, which lies outside the minute, so it needs its own
// test.
bool InLeapMinute(const Line& line) { return line.second == 60 || InLeapMinute(CountOf(line)); }

bool BeginsMonth(int mjd) { return DateOf(mjd).day() == day{1}; }

}  // namespace reckoning

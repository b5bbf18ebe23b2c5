// The fuzz targets' reckoning of a stream: each service's lines read by rules
// written here from the forms themselves, and the agreement of two markers.
#include "reckoning.h"

#include <algorithm>
#include <chrono>
#include <cmath>
#include <cstdlib>
#include <string_view>

namespace reckoning {
namespace {

using namespace std::chrono;

constexpr int kMjdOf1970 = 40587;
constexpr int kFirstMjd = 44239, kLastMjd = 88068;  // 01-01-1980, 12-31-2099
constexpr double kCharacter = 10.0 / 1200.0;         // a character at 1200 bit/s, 8N1
constexpr double kUsnoLateness = 0.0017 + kCharacter;  // the '*' leaves 1.7 ms after its second
constexpr double kAgreement = 0.025;
// Room for the rounding of the program's sums against these: far below any step the stream can make.
constexpr double kSlack = 1e-6;
constexpr int kStarsBeforeUnmeasured = 10;

year_month_day DateOf(int mjd) { return year_month_day{sys_days{days{mjd - kMjdOf1970}}}; }
int MjdOf(year_month_day date) { return static_cast<int>(sys_days{date}.time_since_epoch().count()) + kMjdOf1970; }

bool LastOfMonth(int mjd) { return DateOf(mjd + 1).day() == day{1}; }

// The number in text[at, at + width), or -1 unless it is all digits and inside the text.
int Number(std::string_view text, size_t at, size_t width) {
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
    if (text.size() != pattern.size()) return false;
    for (size_t i = 0; i < pattern.size(); ++i) {
        if (pattern[i] == '9' ? (text[i] < '0' || text[i] > '9') : pattern[i] != '?' && pattern[i] != text[i]) {
            return false;
        }
    }
    return true;
}

// A second of the UTC day mjd: 60 only as 23:59:60 of a month's last day.
bool ValidSecond(int mjd, int hour, int minute, int second) {
    if (mjd < kFirstMjd || mjd > kLastMjd || hour < 0 || hour > 23 || minute < 0 || minute > 59 || second < 0) {
        return false;
    }
    return second < 60 || (second == 60 && hour == 23 && minute == 59 && LastOfMonth(mjd));
}

// "jjjjj nnn hhmmss UTC" at start, nnn the day of the year of the MJD.
bool UsnoAt(std::string_view stream, size_t start, Line& line) {
    if (!Matches(stream.substr(start, 20), "99999 999 999999 UTC")) return false;
    const int mjd = Number(stream, start, 5);
    line = {Service::kUsno, mjd, Number(stream, start + 10, 2), Number(stream, start + 12, 2),
            Number(stream, start + 14, 2), start};
    if (!ValidSecond(mjd, line.hour, line.minute, line.second)) return false;
    const year_month_day date = DateOf(mjd);
    return Number(stream, start + 6, 3) == mjd - MjdOf(date.year() / January / 1) + 1;
}

// "JJJJJ YR-MO-DA HH:MM:SS TT L DUT1 msADV UTC(NIST) m" ending at the marker.
bool ActsAt(std::string_view stream, size_t start, Line& line) {
    const std::string_view text = stream.substr(start, 50);
    if (!Matches(text, "99999 99-99-99 99:99:99 99 9 ?.9 999.9 UTC(NIST) ?")) return false;
    if ((text[29] != '+' && text[29] != '-') || (text[49] != '*' && text[49] != '#')) return false;
    const int mjd = Number(text, 0, 5);
    if (mjd < kFirstMjd || mjd > kLastMjd || Number(text, 27, 1) > 2) return false;
    const year_month_day date = DateOf(mjd);
    if (Number(text, 6, 2) != static_cast<int>(date.year()) % 100 ||
        Number(text, 9, 2) != static_cast<int>(static_cast<unsigned>(date.month())) ||
        Number(text, 12, 2) != static_cast<int>(static_cast<unsigned>(date.day()))) {
        return false;
    }
    line = {Service::kActs, mjd, Number(text, 15, 2), Number(text, 18, 2), Number(text, 21, 2), start};
    return ValidSecond(mjd, line.hour, line.minute, line.second);
}

// The European line of 78 characters, its marker last. Read more loosely than the service defines it
// (the weekday, the week, the day of the year, the changeover and the leap announcement are not
// compared): every line the program takes must pass this.
bool EuropeAt(std::string_view stream, size_t start, Line& line) {
    const std::string_view text = stream.substr(start, 78);
    // Columns 54 and 56 are signs, 63 to 76 free text, 77 the marker: each checked below.
    constexpr std::string_view kPattern =
        "9999-99-99 99?99:99 ???? "
        "99999999999999999999999999999"
        "?9?999999"
        "??????????????"
        "?";
    static_assert(kPattern.size() == 78);
    if (!Matches(text, kPattern)) return false;
    if (text[13] != ':' && text[13] != 'A' && text[13] != 'B') return false;
    if (text[54] != '+' && text[54] != '-') return false;
    if (text[77] != '*' && text[77] != '#') return false;
    for (size_t i = 63; i < 77; ++i) {
        if (text[i] < ' ' || text[i] > '~') return false;
    }
    const year_month_day local{year{Number(text, 0, 4)}, month{static_cast<unsigned>(Number(text, 5, 2))},
                               day{static_cast<unsigned>(Number(text, 8, 2))}};
    const year_month_day utc{year{Number(text, 37, 4)}, month{static_cast<unsigned>(Number(text, 41, 2))},
                             day{static_cast<unsigned>(Number(text, 43, 2))}};
    if (!local.ok() || !utc.ok()) return false;
    const int mjd = MjdOf(utc);
    line = {Service::kEurope, mjd, Number(text, 45, 2), Number(text, 47, 2), Number(text, 17, 2), start};
    if (Number(text, 49, 5) != mjd || !ValidSecond(mjd, line.hour, line.minute, line.second)) return false;
    const int local_hour = Number(text, 11, 2), local_minute = Number(text, 14, 2);
    if (local_hour > 23 || local_minute > 59) return false;
    const long zone = (sys_days{local} - sys_days{utc}).count() * 1440L + local_hour * 60 + local_minute -
                      (line.hour * 60 + line.minute);
    return zone % 15 == 0 && std::labs(zone) <= 14 * 60;
}

// Whether b announces the second after a's: one second on, or the inserted 23:59:60 and the second
// after it, or midnight after a deleted 23:59:59.
bool Follows(const Line& a, const Line& b) {
    const bool b_midnight = b.hour == 0 && b.minute == 0 && b.second == 0;
    const bool a_ends_day = a.hour == 23 && a.minute == 59;
    if (b.second == 60) return a.mjd == b.mjd && a_ends_day && a.second == 59;
    if (a.second == 60) return b.mjd == a.mjd + 1 && b_midnight;
    const long a_count = a.mjd * 86400L + a.hour * 3600L + a.minute * 60L + a.second;
    const long b_count = b.mjd * 86400L + b.hour * 3600L + b.minute * 60L + b.second;
    if (b_count - a_count == 1) return true;
    return a_ends_day && a.second == 58 && LastOfMonth(a.mjd) && b.mjd == a.mjd + 1 && b_midnight;
}

// Whether a '*' may be the marker of an ACTS or a European line rather than USNO's: the program then
// never reads it as USNO's, and it neither uses nor spends a USNO line.
bool MayEndOtherForm(std::string_view stream, size_t at) {
    if (at >= 10 && stream.substr(at - 10, 10) == "UTC(NIST) ") return true;
    return at >= 77 && stream[at - 73] == '-' && stream[at - 70] == '-' && stream[at - 61] == ':';
}

Candidate Make(const Line& line, size_t index, char marker, double lateness, const Arrival& arrival,
               int utc_offset, double clock_start) {
    Candidate candidate;
    candidate.index = index;
    candidate.marker = marker;
    candidate.line = line;
    candidate.arrival = arrival.at;
    candidate.on_time = arrival.at - lateness;
    const double utc = (line.mjd - kMjdOf1970) * 86400.0 + line.hour * 3600.0 + line.minute * 60.0 + line.second;
    candidate.offset = utc - utc_offset * 3600.0 + lateness - (clock_start + arrival.at);
    candidate.fresh = arrival.backlog <= 3;
    return candidate;
}

}  // namespace

std::vector<Candidate> Reckon(const std::string& stream, const std::vector<Arrival>& arrivals, int utc_offset,
                              double clock_start) {
    std::vector<Line> usno;  // every valid USNO line, in stream order
    for (size_t at = stream.find("UTC", 17); at != std::string::npos; at = stream.find("UTC", at + 1)) {
        Line line;
        if (UsnoAt(stream, at - 17, line)) usno.push_back(line);
    }
    std::vector<Candidate> candidates;
    size_t previous_usno_star = std::string::npos;  // the latest '*' that the USNO rule may have read
    int stars = 0;
    bool measured_acts = false;  // a fresh '#' of a valid ACTS line has come
    for (size_t i = 0; i < stream.size(); ++i) {
        const char c = stream[i];
        const size_t first = candidates.size();
        Line line;
        if (c == '*') ++stars;
        if ((c == '*' || c == '#') && i >= 49 && ActsAt(stream, i - 49, line)) {
            candidates.push_back(Make(line, i, c, c == '*' ? kCharacter : 0.0, arrivals[i], utc_offset, clock_start));
        }
        if (c == '\r' && i >= 78 && EuropeAt(stream, i - 78, line)) {
            candidates.push_back(Make(line, i, stream[i - 1], 0.0, arrivals[i], utc_offset, clock_start));
        }
        if (c == '*') {
            // The program reads a USNO '*' with the line it captured last, in a pass after the '*' before
            // it; a capture sees the text since the latest carriage return. So the line ends before this
            // '*' and either after the previous one, or with no carriage return from its start to it.
            const auto ended = std::partition_point(usno.begin(), usno.end(),
                                                    [i](const Line& l) { return l.start + 19 < i; });
            for (auto l = std::make_reverse_iterator(ended); l != usno.rend(); ++l) {
                const bool after_previous =
                    previous_usno_star == std::string::npos || l->start + 19 > previous_usno_star;
                if (!after_previous && stream.find('\r', l->start) < previous_usno_star) {
                    break;  // and every line before it is cut off by the same carriage return
                }
                candidates.push_back(Make(*l, i, c, kUsnoLateness, arrivals[i], utc_offset, clock_start));
            }
            if (!MayEndOtherForm(stream, i)) previous_usno_star = i;
        }
        for (size_t n = first; n < candidates.size(); ++n) {
            Candidate& later = candidates[n];
            const bool always_counts = later.marker == '#' || later.line.service == Service::kUsno;
            // A '*' of ACTS or Europe counts only after ten, and never after a measured '#'.
            const bool counts = always_counts || (stars > kStarsBeforeUnmeasured && !measured_acts);
            bool agrees = false;
            // Arrivals never go back: candidates that arrived well over a second earlier cannot agree.
            for (size_t e = first; e-- > 0 && !agrees;) {
                const Candidate& earlier = candidates[e];
                if (earlier.arrival < later.arrival - 1.2) break;
                agrees = earlier.fresh && earlier.line.service == later.line.service &&
                         earlier.line.start < later.line.start && Follows(earlier.line, later.line) &&
                         std::fabs(later.on_time - earlier.on_time - 1.0) <= kAgreement + kSlack;
            }
            later.may_sample = later.fresh && counts && later.line.second != 60 && agrees;
        }
        for (size_t n = first; n < candidates.size(); ++n) {
            if (candidates[n].line.service == Service::kActs && candidates[n].marker == '#' && candidates[n].fresh) {
                measured_acts = true;
            }
        }
    }
    return candidates;
}

bool Explains(const std::vector<Candidate>& candidates, size_t index, double offset, int leaps) {
    return std::any_of(candidates.begin(), candidates.end(), [&](const Candidate& candidate) {
        const double moved = offset - candidate.offset;
        return candidate.index == index && candidate.may_sample && std::fabs(moved - std::round(moved)) <= kSlack &&
               std::fabs(moved) <= leaps + 0.5;
    });
}

int LeapsWithin(const std::vector<Candidate>& candidates) {
    int midnights = 0;
    for (const Candidate& candidate : candidates) {
        const Line& line = candidate.line;
        midnights += line.hour == 0 && line.minute == 0 && line.second == 0 && DateOf(line.mjd).day() == day{1};
    }
    return midnights;
}

bool Settable(double local_seconds) {
    const int mjd = static_cast<int>(std::floor(local_seconds / 86400.0)) + kMjdOf1970;
    return mjd >= kFirstMjd && mjd <= kLastMjd;
}

bool ShowsLocalTime(const std::string& date, const std::string& time, double local_seconds) {
    if (!Matches(date, "99-99-9999") || !Matches(time, "99:99:99.99")) return false;
    const double shown = LocalSeconds(Number(date, 6, 4), static_cast<unsigned>(Number(date, 0, 2)),
                                      static_cast<unsigned>(Number(date, 3, 2)),
                                      Number(time, 0, 2) * 3600 + Number(time, 3, 2) * 60 + Number(time, 6, 2)) +
                          Number(time, 9, 2) / 100.0;
    return shown <= local_seconds + kSlack && shown > local_seconds - 0.01 - kSlack;
}

double LocalSeconds(int year_number, unsigned month_number, unsigned day_number, int seconds_of_day) {
    const sys_days date{year{year_number} / month{month_number} / day{day_number}};
    return static_cast<double>(date.time_since_epoch().count()) * 86400.0 + seconds_of_day;
}

double MedianOf(std::vector<double> values) {
    std::sort(values.begin(), values.end());
    const size_t middle = values.size() / 2;
    return values.size() % 2 == 1 ? values[middle] : (values[middle - 1] + values[middle]) / 2;
}

}  // namespace reckoning

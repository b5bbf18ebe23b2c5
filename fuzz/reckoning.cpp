// The fuzz targets' reckoning of a stream: whole lines and their on-time
// bytes, freshness, chains of three agreeing whole lines, bridged markers,
// and the stream with no damage.
#include "reckoning.h"

#include <algorithm>
#include <chrono>
#include <cmath>
#include <ctime>
#include <string_view>

namespace reckoning {
namespace {

using namespace std::chrono;

constexpr int kMjdOf1970 = 40587;
constexpr int kFirstMjd = 44239, kLastMjd = 88068;  // 01-01-1980, 12-31-2099
constexpr double kCharacter = 10.0 / 1200.0;         // a character at 1200 bit/s, 8N1
constexpr double kUsnoLateness = 0.0017 + kCharacter;  // the '*' leaves 1.7 ms after its second
constexpr double kAgreement = 0.025;
// A marker is fresh with at most this many bytes behind it, and when the byte this many places before it
// was read at least kBurstGap earlier.
constexpr int kFreshBacklog = 3;
constexpr size_t kBurstLookBack = 8;
constexpr double kBurstGap = 5 * kCharacter;
constexpr int kStarsBeforeUnmeasured = 10;
constexpr int kWholeLinesForASample = 3;
constexpr int kLongestGap = 5;       // seconds between two agreeing whole lines
constexpr int kLongestBridge = 3;    // seconds from a chain's last whole line to a marker it bridges
// Room for the rounding of the program's sums against these: far below any step the stream can make.
constexpr double kSlack = 1e-6;
// A stream with no damage keeps this far from every limit of agreement and freshness.
constexpr double kCleanAgreement = 0.015;
constexpr double kCleanBurstMargin = 0.001;

// A marker as the program reads it: where, what it stands for, and when.
struct Marker {
    size_t index = 0;    // the on-time byte
    char marker = 0;     // '*' or '#'
    Service service = Service::kUsno;
    double arrival = 0;  // seconds since the reset
    double lateness = 0;
    bool fresh = false;
    bool counts = false;  // by its service's rules
    double OnTime() const { return arrival - lateness; }
};

// A marker with a line the program may take as whole, and the most agreeing whole lines that a chain
// ending in it may hold (at most three).
struct Whole {
    Marker marker;
    Line line;
    int depth = 1;
};

double Lateness(Service service, char marker) {
    switch (service) {
        case Service::kUsno: return kUsnoLateness;
        case Service::kActs: return marker == '*' ? kCharacter : 0.0;  // '*' read a character after leaving
        case Service::kEurope: return 0.0;                              // its CR ends on the second
    }
    return 0.0;
}

// Seconds of the service's UTC at the marker's arrival less the clock's, for a line telling the UTC second
// count.
double Offset(int64_t count, const Marker& marker, const Setting& setting) {
    return static_cast<double>(count) + marker.lateness - (setting.clock_start + marker.arrival);
}

// Whether the on-time byte at index did not wait: in the port behind more than kFreshBacklog bytes, or
// somewhere together with the bytes before it. Surely so only with room to spare.
bool Fresh(const std::vector<Arrival>& arrivals, size_t index, Reading reading) {
    if (arrivals[index].backlog > kFreshBacklog) return false;
    // With fewer bytes before it in the stream, the program may have others of its own from before.
    if (index < kBurstLookBack) return reading == Reading::kMayBe;
    const double gap = arrivals[index].at - arrivals[index - kBurstLookBack].at;
    return reading == Reading::kMayBe ? gap >= kBurstGap - kSlack : gap >= kBurstGap + kCleanBurstMargin;
}

// Whether the '*' at index is the one byte between a line's CR LF and its own CR, whenever that comes: the
// only place in which the program takes a USNO marker. Any other byte in that silence, before or after the
// '*', may be the marker as well as the '*' is.
bool UsnoStarAlone(std::string_view stream, size_t index) {
    return stream[index] == '*' && index >= kUsnoLength + 2 && stream.substr(index - 2, 2) == "\r\n" &&
           index + 1 < stream.size() && stream[index + 1] == '\r';
}

// The byte at which the program takes the sample of the on-time byte at index: USNO's once the byte after
// its '*' has shown that '*' to be the second's only one.
size_t TakenAt(Service service, size_t index) { return service == Service::kUsno ? index + 1 : index; }

// Whether the whole line b agrees with a, the last whole line of a chain: the same service, k seconds
// later in label and in on-time moment (within the agreement), the same leap announcement.
bool Agree(const Whole& a, const Whole& b) {
    if (a.marker.service != b.marker.service || a.line.start >= b.line.start) return false;
    int k = 1;
    if (!Follows(a.line, b.line)) {
        const int64_t step = CountOf(b.line) - CountOf(a.line);
        // Never counted across a leap second that may fall between.
        const bool across_leap = a.line.second == 60 || b.line.second == 60 ||
                                 (a.line.mjd != b.line.mjd && BeginsMonth(b.line.mjd));
        if (step < 2 || step > kLongestGap || across_leap) return false;
        k = static_cast<int>(step);
    }
    const bool month_begins = b.line.mjd != a.line.mjd && BeginsMonth(b.line.mjd);
    if (a.line.leap != b.line.leap && a.line.second != 60 && b.line.second != 60 && !month_begins) return false;
    return std::fabs(b.marker.OnTime() - a.marker.OnTime() - k) <= kAgreement + kSlack;
}

// The services in whose form the byte at index stands where an on-time byte does, whatever its line's
// values: USNO's '*' alone between a line's CR LF and its own CR; ACTS's marker 50 characters after a line
// feed or at the end of a line of the form; the European CR after its marker, 79 characters after a line
// feed or at the end of a line of the form.
std::vector<Service> InPlace(std::string_view stream, size_t index) {
    std::vector<Service> services;
    const char c = stream[index];
    if (c == '\r' && index >= kEuropeToCarriageReturn && (stream[index - 1] == '*' || stream[index - 1] == '#') &&
        ((index > kEuropeToCarriageReturn && stream[index - kEuropeToCarriageReturn - 1] == '\n') ||
         EuropeFormAt(stream, index - kEuropeToCarriageReturn))) {
        services.push_back(Service::kEurope);
    }
    if ((c == '*' || c == '#') && index >= kActsToMarker &&
        ((index > kActsToMarker && stream[index - kActsToMarker - 1] == '\n') ||
         ActsFormAt(stream, index - kActsToMarker))) {
        services.push_back(Service::kActs);
    }
    if (UsnoStarAlone(stream, index)) services.push_back(Service::kUsno);
    return services;
}

// Reads the stream in order, as the program does, keeping what the rules of counting need.
class Reader {
public:
    Reader(const std::string& stream, const std::vector<Arrival>& arrivals, const Setting& setting)
        : stream_(stream), arrivals_(arrivals), setting_(setting) {}

    Reckoning Read() {
        for (size_t i = 0; i < stream_.size(); ++i) {
            const size_t first = wholes_.size();
            if (stream_[i] == '*') ++stars_;
            WholeLinesAt(i);
            for (size_t n = first; n < wholes_.size(); ++n) Chain(wholes_[n]);
            Bridge(i);
            for (size_t n = first; n < wholes_.size(); ++n) {
                const Whole& whole = wholes_[n];
                // Only a '#' the program surely reads as fresh ends the count of '*': one at the edge of the
                // burst rule may not have.
                if (whole.marker.marker == '#' && whole.line.sure &&
                    Fresh(arrivals_, whole.marker.index, Reading::kSurely)) {
                    measured_ = true;
                }
                if (whole.line.second == 60 || (IsMidnight(whole.line) && BeginsMonth(whole.line.mjd))) {
                    reckoning_.may_pass_leap = true;
                }
            }
        }
        return reckoning_;
    }

private:
    static bool IsMidnight(const Line& line) { return line.hour == 0 && line.minute == 0 && line.second == 0; }

    Marker MarkerAt(size_t index, char marker, Service service) const {
        Marker m;
        m.index = index;
        m.marker = marker;
        m.service = service;
        m.arrival = arrivals_[index].at;
        m.lateness = Lateness(service, marker);
        m.fresh = Fresh(arrivals_, index, Reading::kMayBe);
        // A '*' of ACTS or Europe counts only after ten, and never after a measured '#'.
        m.counts = service == Service::kUsno || marker == '#' || (stars_ > kStarsBeforeUnmeasured && !measured_);
        return m;
    }

    void WholeLinesAt(size_t i) {
        const char c = stream_[i];
        if ((c == '*' || c == '#') && i >= kActsToMarker) {
            if (const std::optional<Line> line = ActsAt(stream_, i - kActsToMarker, Reading::kMayBe)) {
                wholes_.push_back({MarkerAt(i, c, Service::kActs), *line});
            }
        }
        if (c == '\r' && i >= kEuropeToCarriageReturn) {
            if (const std::optional<Line> line = EuropeAt(stream_, i - kEuropeToCarriageReturn, Reading::kMayBe)) {
                wholes_.push_back({MarkerAt(i, stream_[i - 1], Service::kEurope), *line});
            }
        }
        if (!UsnoStarAlone(stream_, i)) return;
        // The line right before the '*''s CR LF, read by the program by the first "UTC" after the carriage
        // return before it.
        const size_t start = i - 2 - kUsnoLength;
        const size_t carriage_return = start == 0 ? std::string::npos : stream_.rfind('\r', start - 1);
        const size_t line_begins = carriage_return == std::string::npos ? 0 : carriage_return + 1;
        if (stream_.find("UTC", line_begins) != i - 5) return;
        if (const std::optional<Line> line = UsnoAt(stream_, start, Reading::kMayBe)) {
            wholes_.push_back({MarkerAt(i, c, Service::kUsno), *line});
        }
    }

    // The chain a fresh whole line may end: the most agreeing whole lines before it, with it, up to three;
    // and its sample, when that makes three and its service counts it.
    void Chain(Whole& later) {
        if (!later.marker.fresh) return;
        for (size_t e = wholes_.size(); e-- > 0;) {
            const Whole& earlier = wholes_[e];
            if (&earlier == &later || !earlier.marker.fresh) continue;
            if (earlier.marker.arrival < later.marker.arrival - kLongestGap - 2 * kAgreement) break;
            if (Agree(earlier, later)) later.depth = std::max(later.depth, std::min(earlier.depth + 1, kWholeLinesForASample));
        }
        if (later.depth >= kWholeLinesForASample && later.marker.counts && later.line.second != 60) {
            const int64_t label = CountOf(later.line);
            reckoning_.possible.push_back({later.marker.index, TakenAt(later.marker.service, later.marker.index),
                                           Offset(label, later.marker, setting_), label});
        }
    }

    // A fresh marker in its place that a chain of three whole lines may count by its timing alone: k = 1 to 3
    // seconds after the chain's last whole line, never into, out of or across a month's last minute.
    void Bridge(size_t i) {
        for (const Service service : InPlace(stream_, i)) Bridge(i, service);
    }

    void Bridge(size_t i, Service service) {
        const char marker_char = service == Service::kEurope ? stream_[i - 1] : stream_[i];
        const Marker marker = MarkerAt(i, marker_char, service);
        if (!marker.fresh || !marker.counts) return;
        for (size_t e = wholes_.size(); e-- > 0;) {
            const Whole& anchor = wholes_[e];
            if (anchor.marker.index >= i) continue;
            if (anchor.marker.arrival < marker.arrival - kLongestBridge - 2 * kAgreement) break;
            if (anchor.marker.service != service || !anchor.marker.fresh || anchor.depth < kWholeLinesForASample ||
                InLeapMinute(anchor.line)) {
                continue;
            }
            for (int k = 1; k <= kLongestBridge; ++k) {
                const int64_t label = CountOf(anchor.line) + k;
                if (InLeapMinute(label) || std::fabs(marker.OnTime() - anchor.marker.OnTime() - k) > kAgreement + kSlack) {
                    continue;
                }
                reckoning_.possible.push_back({i, TakenAt(service, i), Offset(label, marker, setting_), label});
            }
        }
    }

    const std::string& stream_;
    const std::vector<Arrival>& arrivals_;
    const Setting setting_;
    std::vector<Whole> wholes_;  // every marker with a line it may take as whole, in stream order
    int stars_ = 0;
    bool measured_ = false;  // a fresh '#' of a whole line has come: from then on only '#' counts
    Reckoning reckoning_;
};

void Skip(std::string_view stream, size_t& at, std::string_view bytes) {
    while (at < stream.size() && bytes.find(stream[at]) != std::string_view::npos) ++at;
}

bool Take(std::string_view stream, size_t& at, std::string_view text) {
    if (stream.substr(at, text.size()) != text) return false;
    at += text.size();
    return true;
}

// The next line of a stream with no damage at at, its marker and on-time byte; at moves past it.
std::optional<std::pair<Line, size_t>> CleanLine(std::string_view stream, size_t& at, Service service) {
    Skip(stream, at, " ");
    size_t on_time = 0;
    std::optional<Line> line;
    switch (service) {
        case Service::kUsno:
            // Nothing but the line's CR LF before its '*', and the '*''s own right after it.
            line = UsnoAt(stream, at, Reading::kSurely);
            if (!line) return std::nullopt;
            at += kUsnoLength;
            on_time = at + 2;
            if (!Take(stream, at, "\r\n*")) return std::nullopt;
            break;
        case Service::kActs:
            line = ActsAt(stream, at, Reading::kSurely);
            on_time = at + kActsToMarker;
            if (!line || stream[on_time] != '#') return std::nullopt;
            at = on_time + 1;
            break;
        case Service::kEurope:
            line = EuropeAt(stream, at, Reading::kSurely);
            on_time = at + kEuropeToCarriageReturn;
            if (!line || stream[on_time - 1] != '#' || on_time >= stream.size() || stream[on_time] != '\r') {
                return std::nullopt;
            }
            at = on_time;
            break;
    }
    if (!Take(stream, at, "\r\n")) return std::nullopt;
    return std::make_pair(*line, on_time);
}

}  // namespace

Reckoning Reckon(const std::string& stream, const std::vector<Arrival>& arrivals, const Setting& setting) {
    return Reader(stream, arrivals, setting).Read();
}

std::optional<std::vector<Possible>> CleanSamples(const std::string& stream, const std::vector<Arrival>& arrivals,
                                                  const Setting& setting, int samples, double deadline) {
    size_t at = 0;
    Skip(stream, at, "\r\n ");
    if (Take(stream, at, "CONNECT")) {
        Skip(stream, at, " 0123456789");
        if (!Take(stream, at, "\r\n")) return std::nullopt;
        Skip(stream, at, "\r\n ");
    }
    const size_t lines_start = at;
    for (const Service service : {Service::kUsno, Service::kActs, Service::kEurope}) {
        at = lines_start;
        std::vector<Possible> taken;
        std::optional<Line> first;
        Marker previous;
        double lowest = 0, highest = 0;
        for (int n = 0; n < samples + 2; ++n) {
            const std::optional<std::pair<Line, size_t>> next = CleanLine(stream, at, service);
            if (!next) break;
            const auto& [line, index] = *next;
            Marker marker;
            marker.index = index;
            marker.arrival = arrivals[index].at;
            marker.lateness = Lateness(service, stream[service == Service::kEurope ? index - 1 : index]);
            const double offset = Offset(CountOf(line), marker, setting);
            if (!first) first = line;
            const bool on_time = n == 0 || std::fabs(marker.OnTime() - previous.OnTime() - 1) <= kCleanAgreement;
            const bool far_from_leap = !InLeapMinute(line) && !(line.hour == 0 && line.minute == 0 && BeginsMonth(line.mjd));
            lowest = n == 0 ? offset : std::min(lowest, offset);
            highest = n == 0 ? offset : std::max(highest, offset);
            if (!Fresh(arrivals, index, Reading::kSurely) || !on_time || !far_from_leap || line.leap != first->leap ||
                CountOf(line) != CountOf(*first) + n || highest - lowest > kCleanAgreement ||
                !Settable(setting.clock_start + marker.arrival + offset) ||
                arrivals[TakenAt(service, index)].at >= deadline) {
                break;
            }
            previous = marker;
            if (n >= kWholeLinesForASample - 1) {
                taken.push_back({index, TakenAt(service, index), offset, CountOf(line)});
            }
        }
        if (taken.size() == static_cast<size_t>(samples)) return taken;
    }
    return std::nullopt;
}

double LocalOf(double utc_seconds) {
    const time_t whole = static_cast<time_t>(std::floor(utc_seconds));
    tm fields{};
    localtime_r(&whole, &fields);
    return utc_seconds + static_cast<double>(fields.tm_gmtoff);
}

bool Settable(double utc_seconds) {
    const int mjd = static_cast<int>(std::floor(utc_seconds / 86400.0)) + kMjdOf1970;
    return mjd >= kFirstMjd && mjd <= kLastMjd;
}

bool ShowsLocalTime(const std::string& date, const std::string& time, double local_seconds) {
    auto digits = [](const std::string& text, size_t at, size_t width) {
        int value = 0;
        for (size_t i = at; i < at + width; ++i) {
            if (i >= text.size() || text[i] < '0' || text[i] > '9') return -1;
            value = value * 10 + (text[i] - '0');
        }
        return value;
    };
    if (date.size() != 10 || time.size() != 11 || date[2] != '-' || date[5] != '-' || time[2] != ':' ||
        time[5] != ':' || time[8] != '.') {
        return false;
    }
    const int month = digits(date, 0, 2), day_number = digits(date, 3, 2), year_number = digits(date, 6, 4);
    const int hour = digits(time, 0, 2), minute = digits(time, 3, 2), second = digits(time, 6, 2);
    const int hundredths = digits(time, 9, 2);
    if (std::min({month, day_number, year_number, hour, minute, second, hundredths}) < 0) return false;
    const double shown = LocalSeconds(year_number, static_cast<unsigned>(month), static_cast<unsigned>(day_number),
                                      hour * 3600 + minute * 60 + second) +
                         hundredths / 100.0;
    return shown <= local_seconds + kSlack && shown > local_seconds - 0.01 - kSlack;
}

double LocalSeconds(int year_number, unsigned month_number, unsigned day_number, int seconds_of_day) {
    const sys_days date{year{year_number} / month{month_number} / day{day_number}};
    return static_cast<double>(date.time_since_epoch().count()) * 86400.0 + seconds_of_day;
}

}  // namespace reckoning

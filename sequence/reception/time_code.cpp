// The arithmetic that every service's lines share, and the stamping of their
// markers on arrival.
#include "time_code.h"

#include <cmath>
#include <cstdio>

#include "line_timing.h"
#include "platform.h"

namespace sequence {
namespace {

// Checks time-code text column by column, turns its dates and times into day numbers and UTC
// seconds, and judges from the ring of recent bytes whether a marker was read as it arrived. The
// arrival checks build on each other: ByteBefore reads the ring, CameInABurst compares arrival
// times through it, ArrivedOnTime adds the backlog, and IsFresh adds the trace. They speak of the
// latest byte received, so BytesArrived must already count it when they run.
bool IsLastDayOfMonth(int32_t mjd) { return DateOfMjd(mjd + 1).day() == std::chrono::day{1}; }

}  // namespace

const char* ServiceName(Service service) { return service.name; }

std::chrono::year_month_day DateOfMjd(int32_t mjd) {
    return civil::DateOfMjd(mjd);
}

int32_t MjdOfDate(std::chrono::year_month_day date) {
    return civil::MjdOf(date);
}

bool IsSettableDay(int32_t mjd) {
    const int year = static_cast<int>(DateOfMjd(mjd).year());
    return year >= platform::kFirstSettableYear && year <= platform::kLastSettableYear;
}

bool IsTimeOfDay(int32_t mjd, int32_t hour, int32_t minute, int32_t second) {
    if (hour < 0 || hour > 23 || minute < 0 || minute > 59 || second < 0) return false;
    if (second == 60) return hour == 23 && minute == 59 && IsLastDayOfMonth(mjd);
    return second <= 59;
}

bool HasForm(std::string_view line, std::string_view form, std::optional<bool> (*own_code)(char code, char c)) {
    if (line.size() != form.size()) return false;
    for (size_t i = 0; i < form.size(); ++i) {
        const char c = line[i];
        // The caller's answer comes first, so own_code can even redefine 'd', 's' or 'm'; only
        // where it gives nothing do the shared codes apply.
        const std::optional<bool> own = own_code ? own_code(form[i], c) : std::nullopt;
        bool fits = false;
        if (own) {
            fits = *own;
        } else if (form[i] == 'd') {
            fits = c >= '0' && c <= '9';
        } else if (form[i] == 's') {
            fits = c == '+' || c == '-';
        } else if (form[i] == 'm') {
            fits = IsMarker(c);
        } else {
            fits = c == form[i];
        }
        if (!fits) return false;
    }
    return true;
}

bool EndsInALineOf(std::string_view buffer, size_t length) {
    // The size test must come first: the line feed needs a byte of its own, and the unsigned index
    // would wrap on a shorter buffer.
    if (buffer.size() < length + 1 || buffer[buffer.size() - length - 1] != '\n') return false;
    return buffer.substr(buffer.size() - length).find_first_of("\r\n") == std::string_view::npos;
}

int32_t DigitsAt(const std::string& text, size_t first, size_t width) {
    const std::string field = platform::Mid(text, first, width);
    return field.size() == width ? platform::DigitsValue(field, width) : -1;
}

std::optional<ArrivedByte> ByteBefore(const ReceivedBytes& bytes, int places) {
    if (places < 0 || static_cast<size_t>(places) >= kRecentBytes ||
        static_cast<uint64_t>(places) >= bytes.BytesArrived) {
        return std::nullopt;
    }
    // With 40 bytes arrived, places 2 reads slot (40 - 1 - 2) % 32 = 5. The test above keeps this
    // unsigned subtraction from wrapping.
    return bytes.RecentBytes[(bytes.BytesArrived - 1 - static_cast<uint64_t>(places)) % kRecentBytes];
}

bool CameInABurst(const ReceivedBytes& bytes, double arrival) {
    const std::optional<ArrivedByte> before = ByteBefore(bytes, kBurstLookBack);
    return !before || arrival - before->at < kBurstGap;
}

bool ArrivedOnTime(const ReceivedBytes& bytes, double arrival) {
    return bytes.Backlog <= kFreshBacklog && !CameInABurst(bytes, arrival);
}

bool IsFresh(const ReceivedBytes& bytes, double arrival) {
    if (ArrivedOnTime(bytes, arrival)) return true;
    // A marker that waited behind a backlog is refused without a trace; only a burst is told.
    if (bytes.Backlog > kFreshBacklog) return false;
    const std::optional<ArrivedByte> before = ByteBefore(bytes, kBurstLookBack);
    char text[112];
    std::snprintf(text, sizeof text, "not on time, in a burst: a marker read %.6f s after the byte %d before it",
                  before ? arrival - before->at : 0.0, kBurstLookBack);
    platform::Trace(before ? text : "not on time, in a burst: a marker with fewer bytes before it than the look-back");
    return false;
}

OnTimeMarker MarkerArrivedAt(char received, double arrival) {
    OnTimeMarker marker;
    marker.arrival = arrival;
    const double clock = platform::ClockReading();
    // If the monotonic count has moved 0.25 s past arrival, the clock reading is set back by 0.25
    // s.
    marker.clock = clock - (platform::MonotonicSeconds() - arrival);
    marker.marker = received;
    return marker;
}

int64_t UtcSeconds(const TimeCode& line) {
    // The day count is widened before multiplying: 25000 days make 2160000000 seconds, more than
    // int32_t holds.
    return (static_cast<int64_t>(line.mjd) - kMjdOfUnixEpoch) * platform::kSecondsPerDay + line.hour * 3600LL +
           line.minute * 60LL + line.second;
}

int32_t UtcDay(double utc_seconds) { return civil::MjdOf(civil::Split(utc_seconds).day); }

// The marker must have a line, since it is dereferenced unchecked.
double ServiceTimeAtArrival(const OnTimeMarker& marker) {
    return static_cast<double>(UtcSeconds(*marker.line)) + marker.lateness;
}

}  // namespace sequence

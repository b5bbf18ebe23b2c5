// The chains of agreeing markers, and the agreement of two.
#include "agreement.h"

#include <cmath>

#include "civil_date.h"


namespace sequence {
namespace {

// A marker's chain is one of the latest few: lines that agree with nothing start chains of their own, and
// each is dropped once its last whole line is too old for anything to agree with it.
constexpr size_t kMostChains = 8;

bool IsMidnight(const TimeCode& code) { return code.hour == 0 && code.minute == 0 && code.second == 0; }

bool FirstOfMonth(int32_t mjd) { return DateOfMjd(mjd).day() == std::chrono::day{1}; }

bool BeginsAMonth(const TimeCode& code) { return IsMidnight(code) && FirstOfMonth(code.mjd); }

// A leap second's announcement stands for a whole month: it ends with the leap second or with the month, and
// a new one begins with a month. Any other change is a corrupted digit.
bool LeapAnnouncementsAgree(const TimeCode& earlier, const TimeCode& later) {
    return earlier.leap == later.leap || earlier.second == 60 || later.second == 60 || BeginsAMonth(later);
}

// Seconds that the service's UTC jumped against a clock that runs on between two agreeing markers: -1 after
// an inserted second (two real seconds for one count), +1 after a deleted one. Only the second right after
// another may be across a leap second.
int LeapBetween(const TimeCode& earlier, const TimeCode& later) {
    if (!Consecutive(earlier, later)) return 0;
    if (earlier.second == 60) return -1;
    return UtcSeconds(later) - UtcSeconds(earlier) == 2 ? 1 : 0;
}

// The moment a marker's second began, monotonic seconds.
double OnTimeMoment(const OnTimeMarker& marker) { return marker.arrival - marker.lateness; }

// Whether line lies in the last minute of a month, where a leap second may fall.
bool InAMonthsLastMinute(const TimeCode& line) {
    return FirstOfMonth(line.mjd + 1) && line.hour == 23 && line.minute == 59;
}

// The chain that marker, a whole line, agrees with: of several, the one with the most whole lines.
Chain* ChainAgreeingWith(std::vector<Chain>& chains, const OnTimeMarker& marker) {
    Chain* found = nullptr;
    for (Chain& chain : chains) {
        if (Agree(chain.last_whole, marker) && (found == nullptr || chain.whole_lines > found->whole_lines)) {
            found = &chain;
        }
    }
    return found;
}

ChainNews ChainWholeLine(std::vector<Chain>& chains, int& chains_started, const OnTimeMarker& marker) {
    ChainNews news;
    news.whole_line = true;
    Chain* chain = ChainAgreeingWith(chains, marker);
    if (chain != nullptr) {
        // The offsets taken before a leap second are of the service's time before it: they move with it.
        news.leap = LeapBetween(*chain->last_whole.line, *marker.line);
        *chain = {marker, chain->whole_lines + 1, 0, chain->id};
    } else {
        if (chains.size() == kMostChains) chains.erase(chains.begin());
        chains.push_back({marker, 1, 0, ++chains_started});
        chain = &chains.back();
    }
    news.chain = chain->id;
    // A leap second's 60 may link a chain, but the clock cannot show it.
    if (chain->whole_lines >= kLinesForASample && marker.counts && marker.line->second != 60) news.sample = marker;
    return news;
}

ChainNews BridgeMarker(std::vector<Chain>& chains, const OnTimeMarker& marker) {
    Chain* bridge = nullptr;
    int seconds = 0;
    for (Chain& chain : chains) {
        if (chain.whole_lines < kLinesForASample || chain.last_whole.line->service != marker.service) continue;
        const double apart = OnTimeMoment(marker) - OnTimeMoment(chain.last_whole);
        const long k = std::lround(apart);
        if (k <= chain.bridged || k > kLongestBridge || std::fabs(apart - static_cast<double>(k)) > kArrivalAgreement) {
            continue;
        }
        // A marker that two chains could name names neither's second.
        if (bridge != nullptr) return {};
        bridge = &chain;
        seconds = static_cast<int>(k);
    }
    if (bridge == nullptr) return {};
    const std::optional<TimeCode> label = BridgedLabel(*bridge->last_whole.line, seconds);
    if (!label) return {};
    bridge->bridged = seconds;
    OnTimeMarker labelled = marker;
    labelled.line = label;
    ChainNews news;
    news.chain = bridge->id;
    if (labelled.counts) {
        news.sample = labelled;
        news.bridged = true;
    }
    return news;
}

}  // namespace

bool Consecutive(const TimeCode& earlier, const TimeCode& later) {
    // The line validation lets 60 stand only as 23:59:60 on a month's last day.
    if (later.second == 60) return earlier.mjd == later.mjd && UtcSeconds(later) - UtcSeconds(earlier) == 1;
    if (earlier.second == 60) return later.mjd == earlier.mjd + 1 && IsMidnight(later);
    const int64_t step = UtcSeconds(later) - UtcSeconds(earlier);
    if (step == 1) return true;
    // A deleted second: 23:59:58 of a month's last day is followed by midnight.
    return step == 2 && BeginsAMonth(later);
}

int SecondsBetween(const TimeCode& earlier, const TimeCode& later) {
    if (Consecutive(earlier, later)) return 1;
    // Leap seconds fall only at the end of a month's last day: elsewhere the labels count the seconds.
    if (earlier.second == 60 || later.second == 60 || (later.mjd != earlier.mjd && FirstOfMonth(later.mjd))) return 0;
    const int64_t step = UtcSeconds(later) - UtcSeconds(earlier);
    return step >= 2 && step <= kLongestGap ? static_cast<int>(step) : 0;
}

bool Agree(const OnTimeMarker& earlier, const OnTimeMarker& later) {
    if (!earlier.line || !later.line || earlier.line->service != later.line->service) return false;
    const int k = SecondsBetween(*earlier.line, *later.line);
    if (k == 0 || !LeapAnnouncementsAgree(*earlier.line, *later.line)) return false;
    // Whatever the labels, the service's seconds begin k real seconds apart.
    return std::fabs(OnTimeMoment(later) - OnTimeMoment(earlier) - k) <= kArrivalAgreement;
}

std::optional<TimeCode> BridgedLabel(const TimeCode& line, int seconds) {
    if (line.second == 60 || InAMonthsLastMinute(line)) return std::nullopt;
    const int64_t utc = UtcSeconds(line) + seconds;
    const auto [day, second_of_day] = civil::Split(utc);
    TimeCode label = line;
    label.mjd = civil::MjdOf(day);
    label.hour = static_cast<int32_t>(second_of_day / 3600);
    label.minute = static_cast<int32_t>(second_of_day / 60 % 60);
    label.second = static_cast<int32_t>(second_of_day % 60);
    if (InAMonthsLastMinute(label) || (label.mjd != line.mjd && FirstOfMonth(label.mjd))) return std::nullopt;
    return label;
}

ChainNews ChainMarker(std::vector<Chain>& chains, int& chains_started, const OnTimeMarker& marker) {
    // A chain whose last whole line is older than any gap can take nothing more.
    std::erase_if(chains, [&marker](const Chain& chain) {
        return OnTimeMoment(marker) - OnTimeMoment(chain.last_whole) > kLongestGap + kArrivalAgreement;
    });
    if (marker.line) return ChainWholeLine(chains, chains_started, marker);
    if (marker.in_place) return BridgeMarker(chains, marker);
    return {};
}

}  // namespace sequence

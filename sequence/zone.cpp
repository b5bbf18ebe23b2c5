// Whether daylight-saving time is in effect, the clock as it was before the
// call, and the hours between UTC and local time from TZ.
#include "zone.h"

#include <chrono>
#include <optional>

#include "calendar.h"
#include "platform.h"

namespace sequence {
namespace {

// The zone's hours when TZ is not set: EST.
constexpr int16_t kAssumedZoneHours = 5;

// The rule always looks at the clock's present moment; it gets fresh copies. Nothing when the clock's year
// is one the calendar does not compute with (a machine that has lost its time reads 1970): the clock is set
// all the same, and the service's date decides.
std::optional<int16_t> ClockDaylightFlag() {
    const int32_t year = platform::DigitsValue(platform::Mid(platform::ClockDate(), 7), 4);
    if (year < calendar::kFirstSecondsYear || year > calendar::kLastSecondsYear) return std::nullopt;
    std::string date = platform::ClockDate();
    std::string time = platform::ClockTime();
    return calendar::IsDaylightTime(date, time);
}

// The zone's hours from TZ: only its first digit counts, wherever it stands; nothing for a zone without one,
// whose offset stays 0 with no daylight saving.
std::optional<int16_t> ZoneHours(const std::string& zone) {
    for (char c : zone) {
        platform::Step();
        if (c >= '0' && c <= '9') return static_cast<int16_t>(c - '0');
    }
    return std::nullopt;
}

void FixUtcOffset(Zone& zone) {
    const std::string tz = platform::Environment("TZ");
    if (tz.empty()) {
        platform::PrintLine("Time Zone not set");
        platform::PrintLine();
        platform::PrintLine("Assuming EST");
        zone.ZoneHours = kAssumedZoneHours;
    } else {
        zone.ZoneHours = ZoneHours(tz);
    }
    if (zone.ZoneHours) {
        zone.UtcOffset = static_cast<int16_t>(*zone.ZoneHours - ClockDaylightFlag().value_or(0));
    }
}

}  // namespace

void DaylightSavingReport() {
    platform::Print("Daylight Savings Time is ");
    const std::optional<int16_t> flag = ClockDaylightFlag();
    if (!flag) {
        platform::PrintLine("not known: the clock reads " + platform::ClockDate() + ".");
    } else {
        if (*flag == 0) platform::Print("NOT ");
        platform::PrintLine("in effect.");
    }
    platform::PrintLine();
}

void CaptureOldValuesAndZone(ClockBefore& before, Zone& zone) {
    before.OldTime = platform::ClockTime();
    before.OldDate = platform::ClockDate();
    FixUtcOffset(zone);
    // A clock that keeps UTC is read back through the very offset that turns the service's UTC into local time.
    platform::SetClockUtcOffset(zone.UtcOffset);
}

void DaylightSavingFromService(Zone& zone, int64_t utc_seconds) {
    if (zone.DaylightFromService || !zone.ZoneHours) return;
    zone.DaylightFromService = true;
    const int64_t standard = utc_seconds - int64_t{*zone.ZoneHours} * 3600;
    const auto offset = static_cast<int16_t>(*zone.ZoneHours - DaylightFlagAt(standard));
    if (offset == zone.UtcOffset) return;
    platform::Trace("UtcOffset " + std::to_string(offset) + " by the service's date, not " +
                    std::to_string(zone.UtcOffset) + " by the clock's");
    zone.UtcOffset = offset;
    platform::SetClockUtcOffset(offset);
}

int16_t DaylightFlagAt(int64_t standard_seconds) {
    using namespace std::chrono;
    const sys_seconds moment{seconds{standard_seconds}};
    const year this_year = year_month_day{floor<days>(moment)}.year();
    const sys_seconds start = sys_days{this_year / April / Sunday[1]} + hours{2};
    const sys_seconds end = sys_days{this_year / October / Sunday[last]} + hours{2};
    return moment > start && moment < end ? 1 : 0;
}

}  // namespace sequence

// The time service's time-code line: its capture, the setting of the clock at
// the on-time marker, the date from its Modified Julian Date, and the report.
#include <cstdio>

#include "platform.h"
#include "run_state.h"
#include "time_code.h"

namespace sequence {
namespace {

using platform::Mid;

// "UTC" stands 17 characters after the first of the line's five-digit MJD.
constexpr size_t kLeastUtcPosition = 18;
constexpr int16_t kHoursPerDay = 24;
constexpr int kReportColumn = 40;
// The days whose dates the clock can take: 01-01-1980 to 12-31-2099.
constexpr int32_t kFirstSettableMjd = 44239;
constexpr int32_t kLastSettableMjd = 88068;

// The value of a field of decimal digits, or -1 unless every one of its
// characters is a digit.
int32_t Digits(const std::string& field, size_t width) {
    if (field.size() != width) return -1;
    int32_t value = 0;
    for (char c : field) {
        if (c < '0' || c > '9') return -1;
        value = value * 10 + (c - '0');
    }
    return value;
}

std::string TwoDigits(int64_t value) {
    char text[24];
    std::snprintf(text, sizeof text, "%02lld", static_cast<long long>(value));
    return text;
}

// Captures the line whose "UTC" stands at position, if it is whole and valid:
// every field is checked before any of it is used. A line that fails is not
// captured, and neither does an earlier capture stand: the marker that comes
// next is the failed line's. So the clock is never set from a line it cannot
// take whole, time and date alike, nor from a leap second's 60.
void CaptureIfValid(size_t position) {
    const std::string& buffer = State.RxBuffer;
    const int32_t mjd = Digits(Mid(buffer, position - 17, 5), 5);
    const int32_t hour = Digits(Mid(buffer, position - 7, 2), 2);
    const int32_t minute = Digits(Mid(buffer, position - 5, 2), 2);
    const int32_t second = Digits(Mid(buffer, position - 3, 2), 2);
    if (mjd < 0 || hour < 0 || hour > 23 || minute < 0 || minute > 59 || second < 0 || second > 59 ||
        !CaptureTimeCode(mjd, hour, minute, second, position)) {
        State.TimeLine.clear();
    }
}

}  // namespace

bool CaptureTimeCode(int32_t mjd, int32_t hour, int32_t minute, int32_t second, size_t utc_position) {
    int16_t local_hour = platform::RoundToInt16(hour - State.UtcOffset);
    // Local midnight may lie between the line's UTC hour and local time, either way.
    int16_t day_correction = 0;
    if (local_hour < 0) {
        local_hour = static_cast<int16_t>(local_hour + kHoursPerDay);
        day_correction = -1;
    } else if (local_hour >= kHoursPerDay) {
        local_hour = static_cast<int16_t>(local_hour - kHoursPerDay);
        day_correction = 1;
    }
    const std::string new_time = State.Delay == 0
                                     ? std::to_string(local_hour) + ":" + TwoDigits(minute) + ":" + TwoDigits(second)
                                     : TimeWithDelay(local_hour, minute, second, day_correction);
    if (mjd + day_correction < kFirstSettableMjd || mjd + day_correction > kLastSettableMjd) return false;

    State.UtcPos = platform::RoundToInt16(static_cast<double>(utc_position));
    State.TimeLine = State.RxBuffer;
    State.LineMjd = mjd;
    State.LocalHour = local_hour;
    State.DayCorrection = day_correction;
    State.NewTime = new_time;
    return true;
}

bool TimeCodeHandling() {
    // An ACTS line ends in its own marker: recognised by its whole form, it never reaches the USNO rule.
    if (EndsActsLine()) return ActsMarkerHandling();

    const size_t found = State.RxBuffer.find("UTC");
    const size_t position = found == std::string::npos ? 0 : found + 1;
    if (position >= kLeastUtcPosition) CaptureIfValid(position);
    // The marker is acted on in the pass that reads it: nothing but the capture stands before the setting.
    // A marker read in an earlier pass, or one that waited in the port, is not on time.
    if (State.LastReceived != '*' || State.TimeLine.empty()) return false;
    if (State.Backlog > kFreshBacklog) {
        // The line it belongs to is spent: the next marker needs a line of its own.
        State.TimeLine.clear();
        return false;
    }
    platform::SetClockTime(State.NewTime);
    return true;
}

void DateSetting() {
    const int32_t day_number = State.LineMjd + State.DayCorrection;
    std::string new_date;
    calendar::Mjd2Date(day_number, new_date);
    platform::SetClockDate(new_date);
}

void DateSettingAndReport() {
    DateSetting();

    platform::PrintLine();
    platform::Print("The current time is: " + platform::ClockTime());
    platform::TabToColumn(kReportColumn);
    platform::PrintLine("The OLD time was: " + State.OldTime);
    platform::Print("The current date is: " + platform::ClockDate());
    platform::TabToColumn(kReportColumn);
    platform::PrintLine("The OLD date was: " + State.OldDate);
}

}  // namespace sequence

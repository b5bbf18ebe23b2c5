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
constexpr int32_t MjdOf(std::chrono::year_month_day date) {
    return static_cast<int32_t>(std::chrono::sys_days{date}.time_since_epoch().count()) + kMjdOfUnixEpoch;
}
// The days whose dates the clock can take.
constexpr int32_t kFirstSettableMjd = MjdOf(std::chrono::year{1980} / 1 / 1);
constexpr int32_t kLastSettableMjd = MjdOf(std::chrono::year{2099} / 12 / 31);
static_assert(kFirstSettableMjd == 44239 && kLastSettableMjd == 88068);

std::string TwoDigits(int64_t value) {
    char text[24];
    std::snprintf(text, sizeof text, "%02lld", static_cast<long long>(value));
    return text;
}

// Captures the line whose "UTC" stands at position, if it is whole and valid:
// every field is checked before any of it is used, its form "jjjjj nnn hhmmss
// UTC" included (nnn, the day of the year, is not read but must be one). A line that fails
// is not captured, and neither does an earlier capture stand: the marker that
// comes next is the failed line's. So the clock is never set from a line it
// cannot take whole, time and date alike, nor from a leap second's 60.
void CaptureIfValid(size_t position) {
    const std::string& buffer = State.RxBuffer;
    const int32_t mjd = DigitsAt(buffer, position - 17, 5);
    const int32_t day_of_year = DigitsAt(buffer, position - 11, 3);
    const int32_t hour = DigitsAt(buffer, position - 7, 2);
    const int32_t minute = DigitsAt(buffer, position - 5, 2);
    const int32_t second = DigitsAt(buffer, position - 3, 2);
    const bool blanks = Mid(buffer, position - 12, 1) == " " && Mid(buffer, position - 8, 1) == " " &&
                        Mid(buffer, position - 1, 1) == " ";
    if (!blanks || mjd < 0 || day_of_year < 1 || day_of_year > 366 || hour < 0 || hour > 23 || minute < 0 ||
        minute > 59 || second < 0 || second > 59 || !CaptureTimeCode(mjd, hour, minute, second, position)) {
        State.TimeLine.clear();
    }
}

}  // namespace

std::chrono::year_month_day DateOfMjd(int32_t mjd) {
    return std::chrono::year_month_day{std::chrono::sys_days{std::chrono::days{mjd - kMjdOfUnixEpoch}}};
}

int32_t DigitsAt(const std::string& text, size_t first, size_t width) {
    const std::string field = Mid(text, first, width);
    if (field.size() != width) return -1;
    int32_t value = 0;
    for (char c : field) {
        if (c < '0' || c > '9') return -1;
        value = value * 10 + (c - '0');
    }
    return value;
}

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

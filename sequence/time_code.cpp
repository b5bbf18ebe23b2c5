// The time service's time-code line: its capture, the setting of the clock at
// the on-time marker, the date from its Modified Julian Date, and the report.
#include "platform.h"
#include "run_state.h"

namespace sequence {
namespace {

// "UTC" stands 17 characters after the first of the line's five-digit MJD.
constexpr size_t kLeastUtcPosition = 18;
constexpr int16_t kHoursPerDay = 24;
constexpr int kReportColumn = 40;

// The characters at position start (from 1) of text, at most count of them.
std::string Mid(const std::string& text, size_t start, size_t count) {
    if (start == 0 || start > text.size()) return "";
    return text.substr(start - 1, count);
}

void Capture(size_t position) {
    State.UtcPos = platform::RoundToInt16(static_cast<double>(position));
    State.TimeLine = State.RxBuffer;
    State.LocalHour = platform::RoundToInt16(platform::NumberValue(Mid(State.RxBuffer, position - 7, 2)) -
                                             State.UtcOffset);
    // Local midnight may lie between the line's UTC hour and local time, either way.
    State.DayCorrection = 0;
    if (State.LocalHour < 0) {
        State.LocalHour = static_cast<int16_t>(State.LocalHour + kHoursPerDay);
        State.DayCorrection = -1;
    } else if (State.LocalHour >= kHoursPerDay) {
        State.LocalHour = static_cast<int16_t>(State.LocalHour - kHoursPerDay);
        State.DayCorrection = 1;
    }
    State.NewTime = std::to_string(State.LocalHour) + ":" + Mid(State.RxBuffer, position - 5, 2) + ":" +
                    Mid(State.RxBuffer, position - 3, 2);
}

}  // namespace

bool TimeCodeHandling() {
    const size_t found = State.RxBuffer.find("UTC");
    const size_t position = found == std::string::npos ? 0 : found + 1;
    if (position >= kLeastUtcPosition) Capture(position);
    // The marker is acted on in the pass that reads it: nothing but the capture stands before the setting.
    if (State.RxBuffer.find('*') != std::string::npos && !State.TimeLine.empty()) {
        platform::SetClockTime(State.NewTime);
        return true;
    }
    return false;
}

void DateSettingAndReport() {
    const int32_t day_number = platform::RoundToInt32(
        platform::NumberValue(Mid(State.TimeLine, static_cast<size_t>(State.UtcPos) - 17, 5)) + State.DayCorrection);
    std::string new_date;
    calendar::Mjd2Date(day_number, new_date);
    platform::SetClockDate(new_date);

    platform::PrintLine();
    platform::Print("The current time is: " + platform::ClockTime());
    platform::TabToColumn(kReportColumn);
    platform::PrintLine("The OLD time was: " + State.OldTime);
    platform::Print("The current date is: " + platform::ClockDate());
    platform::TabToColumn(kReportColumn);
    platform::PrintLine("The OLD date was: " + State.OldDate);
}

}  // namespace sequence

// The fixed United States daylight-saving rule: from 02:00 local on the
// first Sunday of April to 02:00 local on the last Sunday of October.
#include "calendar.h"
#include "fields.h"
#include "platform.h"

namespace calendar {
namespace {

// The seconds count of 02:00:00 on the first date of candidates that is a
// Sunday; any seven consecutive days hold exactly one.
int32_t SundayAtTwo(std::string& date, std::string& time, const std::string& prefix, int first,
                    const std::string& year) {
    int32_t seconds = 0;
    for (int n = first; n < first + 7; ++n) {
        platform::Step();
        date = prefix + std::to_string(n) + "-" + year;
        if (Date2DayName(date) == "Sunday") {
            seconds = TimeDate2Second(time, date);
            break;
        }
    }
    return seconds;
}

}  // namespace

int16_t IsDaylightTime(std::string& date, std::string& time) {
    time = "02:00:00";
    const std::string year = fields::Right(platform::ClockDate(), 4);
    const int32_t start = SundayAtTwo(date, time, "04-0", 1, year);
    const int32_t end = SundayAtTwo(date, time, "10-", 25, year);
    date = platform::ClockDate();
    time = platform::ClockTime();
    const int32_t now = TimeDate2Second(time, date);
    return now > start && now < end ? 1 : 0;
}

}  // namespace calendar

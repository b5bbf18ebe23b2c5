// The civil fields of a UTC second count, and its text both ways.
#include "civil_time.h"

#include <chrono>
#include <cstdio>

#include "civil_date.h"

namespace modem {
namespace {

using namespace std::chrono;

constexpr int64_t kSecondsPerMinute = 60;

}  // namespace

Civil CivilOf(UtcSecond utc) {
    const auto [day, second_of_day] = civil::Split(utc.count);
    const year_month_day date{day};
    Civil civil{};
    civil.mjd = civil::MjdOf(day);
    civil.year = static_cast<int>(date.year());
    civil.month = static_cast<int>(static_cast<unsigned>(date.month()));
    civil.day = static_cast<int>(static_cast<unsigned>(date.day()));
    civil.day_of_year = civil::DayOfYear(date);
    civil.hour = static_cast<int>(second_of_day / kSecondsPerHour);
    civil.minute = static_cast<int>(second_of_day / kSecondsPerMinute % 60);
    civil.second = static_cast<int>(second_of_day % kSecondsPerMinute) + (utc.sixtieth ? 1 : 0);
    return civil;
}

std::string UtcText(UtcSecond utc) {
    const Civil civil = CivilOf(utc);
    char text[64];
    std::snprintf(text, sizeof text, "%04d-%02d-%02d %02d:%02d:%02d", civil.year, civil.month, civil.day, civil.hour,
                  civil.minute, civil.second);
    return text;
}

int64_t ParseUtc(const std::string& text) {
    int year_number = 0, month_number = 0, day_number = 0, hour = 0, minute = 0, second = 0;
    char tail = 0;
    if (std::sscanf(text.c_str(), "%4d-%2d-%2d %2d:%2d:%2d%c", &year_number, &month_number, &day_number, &hour,
                    &minute, &second, &tail) != 6) {
        return -1;
    }
    const year_month_day date{year{year_number}, month{static_cast<unsigned>(month_number)},
                              day{static_cast<unsigned>(day_number)}};
    if (!date.ok() || hour < 0 || hour > 23 || minute < 0 || minute > 59 || second < 0 || second > 59) return -1;
    return civil::FirstSecondOf(date) + hour * kSecondsPerHour + minute * kSecondsPerMinute + second;
}

}  // namespace modem

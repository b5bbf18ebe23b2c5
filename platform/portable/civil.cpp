// Day counts of the proleptic Gregorian calendar, as <chrono> keeps them.
#include "portable/civil.h"

#include <chrono>

namespace platform::civil {

using namespace std::chrono;

int64_t DaysFromDate(const Date& date) {
    const year_month_day ymd{year{static_cast<int>(date.year)}, month{static_cast<unsigned>(date.month)},
                             day{static_cast<unsigned>(date.day)}};
    return sys_days{ymd}.time_since_epoch().count();
}

Date DateFromDays(int64_t days) {
    const year_month_day ymd{sys_days{std::chrono::days{days}}};
    return {static_cast<int>(ymd.year()), static_cast<int>(static_cast<unsigned>(ymd.month())),
            static_cast<int>(static_cast<unsigned>(ymd.day()))};
}

int DaysInMonth(int64_t year_number, int month_number) {
    const year_month_day_last last{year{static_cast<int>(year_number)} / month{static_cast<unsigned>(month_number)} /
                                   std::chrono::last};
    return static_cast<int>(static_cast<unsigned>(last.day()));
}

}  // namespace platform::civil

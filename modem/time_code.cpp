// Time-code lines from a UTC second count.
#include "time_code.h"

#include <chrono>
#include <cstdio>

namespace modem {
namespace {

using namespace std::chrono;

constexpr int64_t kMjdOf1970 = 40587;  // 01-01-1970 is MJD 40587
constexpr int64_t kSecondsPerDay = 86400;

}  // namespace

std::string TimeCodeLine(int64_t utc_seconds) {
    const int64_t days = utc_seconds >= 0 ? utc_seconds / kSecondsPerDay : -((-utc_seconds + kSecondsPerDay - 1) / kSecondsPerDay);
    const int64_t second_of_day = utc_seconds - days * kSecondsPerDay;
    const sys_days day{std::chrono::days{days}};
    const year_month_day date{day};
    const int day_of_year = static_cast<int>((day - sys_days{date.year() / January / 1}).count()) + 1;
    char line[96];
    std::snprintf(line, sizeof line, "%05lld %03d %02lld%02lld%02lld UTC", static_cast<long long>(days + kMjdOf1970),
                  day_of_year, static_cast<long long>(second_of_day / 3600),
                  static_cast<long long>(second_of_day / 60 % 60), static_cast<long long>(second_of_day % 60));
    return line;
}

int64_t ParseUtc(const std::string& text) {
    int y = 0, mo = 0, d = 0, h = 0, mi = 0, s = 0;
    char tail = 0;
    if (std::sscanf(text.c_str(), "%4d-%2d-%2d %2d:%2d:%2d%c", &y, &mo, &d, &h, &mi, &s, &tail) != 6) return -1;
    const year_month_day date{year{y}, month{static_cast<unsigned>(mo)}, day{static_cast<unsigned>(d)}};
    if (!date.ok() || h < 0 || h > 23 || mi < 0 || mi > 59 || s < 0 || s > 59) return -1;
    return sys_days{date}.time_since_epoch().count() * kSecondsPerDay + h * 3600 + mi * 60 + s;
}

}  // namespace modem

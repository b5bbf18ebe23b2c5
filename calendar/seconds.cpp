// Seconds since 01-01-1980 00:00:00, days of 86400 seconds.
#include <chrono>

#include "calendar.h"
#include "fields.h"
#include "platform.h"

namespace calendar {
namespace {

constexpr int32_t kJulian1980 = 2444240;  // 01-01-1980
constexpr int32_t kLastDay = 24836;       // 12-31-2047: the last day that 32 bits can count

static_assert(int64_t{kLastDay} * platform::kSecondsPerDay + 99 * 3600 + 99 * 60 + 99 <= INT32_MAX);
static_assert((std::chrono::sys_days{std::chrono::year{kLastSecondsYear} / 12 / 31} -
               std::chrono::sys_days{std::chrono::year{kFirstSecondsYear} / 1 / 1})
                  .count() == kLastDay);

}  // namespace

int32_t TimeDate2Second(const std::string& time, const std::string& date) {
    const int32_t days = Date2Julian(date) - kJulian1980;
    const int16_t h = fields::Field(platform::Mid(time, 1, 2));
    const int16_t mi = fields::Field(platform::Mid(time, 4, 2));
    const int16_t s = fields::Field(fields::Right(time, 2));
    const int32_t t = 3600 * int32_t{h} + 60 * mi + s;
    if (days >= 0 && days <= kLastDay) return platform::kSecondsPerDay * days + t;
    platform::PrintLine("TimeDate2Second: not in range 1980 to 2047");
    platform::End(0);
}

}  // namespace calendar

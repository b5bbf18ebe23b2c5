// Modified Julian Date to calendar date, after Meeus, with the constants of
// the single-precision original.
#include <cmath>
#include <limits>

#include "calendar.h"
#include "platform.h"

namespace calendar {
namespace {

constexpr int32_t kMjdToJulian = 2400001;     // MJD 0 is Julian day 2400001, 11-17-1858
constexpr int32_t kFirstGregorianDay = 2299161;  // 10-15-1582
// The constants as single precision holds them: 122.0999984741211 and 30.600099563598633.
constexpr double k122_1 = static_cast<double>(122.1f);
constexpr double k30_6001 = static_cast<double>(30.6001f);

// Every stored working value is a 32-bit integer: a sum that leaves 32 bits overflows.
int32_t Store(int64_t value) { return platform::Add32(value, 0); }

int64_t Floor(double value) { return static_cast<int64_t>(std::floor(value)); }

}  // namespace

void Mjd2Date(const int32_t& mjd, std::string& date) {
    const int32_t jd = platform::Add32(mjd, kMjdToJulian);
    int32_t a = jd;
    if (jd >= kFirstGregorianDay) {
        // Gregorian correction: the century days that the Julian calendar counts as leap days.
        const int32_t alpha = Store(Floor((static_cast<double>(jd - 1867216) - 0.25) / 36524.25));
        a = Store(int64_t{jd} + 1 + alpha - Floor(alpha * 0.25));
    }
    const int32_t b = Store(int64_t{a} + 1524);
    // 6680 * 365.25 = 2439870: the same quotient as (b - 122.1) / 365.25, worked with smaller numbers.
    const int32_t c = Store(Floor((static_cast<double>(int64_t{b} - 2439870) - k122_1) / 365.25 + 6680));
    const int32_t d = Store(365 * int64_t{c} + Floor(c * 0.25));
    const int32_t e = Store(Floor(static_cast<double>(int64_t{b} - d) / k30_6001));
    const int32_t day = Store(int64_t{b} - d - Floor(e * k30_6001));
    int32_t month = e - 1;
    if (month > 12) month -= 12;
    int32_t year = Store(int64_t{c} - 4715);
    if (month > 2) year -= 1;
    if (year <= 0) year -= 1;  // no year 0: the year before 1 is -1
    date = std::to_string(month) + "-" + std::to_string(day) + "-" + std::to_string(year);
}

}  // namespace calendar

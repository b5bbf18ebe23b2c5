// The POSIX back end's system clock, with reads and settings of the test's
// own: what it hands over whatever TZ says, and its refusal.
#include <stdlib.h>
#include <time.h>

#include <gtest/gtest.h>

#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <ctime>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "platform.h"
#include "posix/clock.h"
#include "posix/system_clock.h"

namespace {

// The system clock at a moment of the test's choosing: reads give fake_now,
// settings are recorded and move it, and nothing reaches the machine's clock.
timespec fake_now{};
std::vector<timespec> handed;
timespec ReadFakeRealtime() { return fake_now; }
int RecordSetting(const timespec* when) {
    handed.push_back(*when);
    fake_now = *when;
    return 0;
}
int RefuseSetting(const timespec*) {
    errno = EPERM;
    return -1;
}

// Sets TZ for one test and puts the process's zone back afterwards.
class ZoneOfTheTest {
public:
    explicit ZoneOfTheTest(const char* tz) {
        if (const char* old = std::getenv("TZ")) saved_ = old;
        if (tz == nullptr) {
            unsetenv("TZ");
        } else {
            setenv("TZ", tz, 1);
        }
        tzset();
    }
    ~ZoneOfTheTest() {
        if (saved_) {
            setenv("TZ", saved_->c_str(), 1);
        } else {
            unsetenv("TZ");
        }
        tzset();
        platform::posix::UseClock(nullptr);
    }

private:
    std::optional<std::string> saved_;
};

struct ZoneCase {
    const char* name;
    const char* tz;         // nullptr: not set
    int64_t clock_utc;      // what the system clock reads before the setting
    int64_t marker_utc;     // the service's second at the marker
    int utc_offset;         // the program's offset there: TZ's first digit less its own daylight rule
};

class SystemClockZones : public ::testing::TestWithParam<ZoneCase> {};

// 2026-03-20 15:00:01, 2026-07-15 12:00:01, 2026-12-31 23:59:59 and 2027-01-01 02:30:00 UTC.
constexpr int64_t kMarch = 1774018801, kJuly = 1784116801, kYearEnd = 1798761599, kNewYear = 1798770600;

// Whatever TZ holds, the clock gets the marker's UTC second with no fraction,
// and reads back as the system's local time of that second.
TEST_P(SystemClockZones, GetTheServiceUtcWhateverTzSays) {
    const ZoneCase& c = GetParam();
    ZoneOfTheTest zone(c.tz);
    fake_now = {static_cast<time_t>(c.clock_utc), 123456789};
    handed.clear();
    platform::posix::UseClock(std::make_unique<platform::posix::SystemClock>(RecordSetting, ReadFakeRealtime));

    // The local time and date the program makes from the marker with its offset, midnight wrapped.
    const time_t local = static_cast<time_t>(c.marker_utc - c.utc_offset * 3600);
    tm fields{};
    gmtime_r(&local, &fields);
    char time[40], date[40];
    std::snprintf(time, sizeof time, "%d:%02d:%02d", fields.tm_hour, fields.tm_min, fields.tm_sec);
    std::snprintf(date, sizeof date, "%d-%d-%d", fields.tm_mon + 1, fields.tm_mday, fields.tm_year + 1900);
    platform::SetClockUtcOffset(c.utc_offset);
    platform::SetClockTime(time);
    platform::SetClockDate(date);

    ASSERT_EQ(handed.size(), 2u);
    // The time of day first, on the day the clock was on; then the date.
    EXPECT_EQ((handed[0].tv_sec - c.marker_utc) % 86400, 0);
    EXPECT_EQ(handed[0].tv_nsec, 0);
    EXPECT_EQ(handed[1].tv_sec, c.marker_utc);
    EXPECT_EQ(handed[1].tv_nsec, 0);
    const time_t marker = static_cast<time_t>(c.marker_utc);
    tm shown{};
    localtime_r(&marker, &shown);
    char expected[16];
    std::strftime(expected, sizeof expected, "%H:%M:%S", &shown);
    EXPECT_EQ(platform::ClockTime(), expected);
    std::strftime(expected, sizeof expected, "%m-%d-%Y", &shown);
    EXPECT_EQ(platform::ClockDate(), expected);
}

const ZoneCase kZoneCases[] = {
    {"NotSetSoUtc", nullptr, kMarch - 7200, kMarch, 5},
    {"Est5EdtInMarch", "EST5EDT", kMarch + 600, kMarch, 5},
    {"NewYorkInJuly", "America/New_York", kJuly - 300, kJuly, 0},
    {"BerlinInJuly", "Europe/Berlin", kJuly + 90, kJuly, 0},
    {"Cet1CestInJuly", "CET-1CEST", kJuly, kJuly, 0},
    {"EasternWithRules", "EST5EDT,M4.1.0/2,M10.5.0/2", kJuly - 3600, kJuly, 4},
    {"Utc0", "UTC0", kJuly + 5, kJuly, -1},
    {"KolkataHalfHour", "Asia/Kolkata", kJuly - 40, kJuly, 0},
    {"SydneyInJanuary", "Australia/Sydney", kNewYear - 100, kNewYear, 0},
    {"Hst10", "HST10", kJuly + 7200, kJuly, 0},
    {"Cet1SignIgnored", "CET-1", kJuly, kJuly, 0},
    {"EasternAcrossTheYearEnd", "EST5EDT", kYearEnd - 86400, kYearEnd, 5},
    {"AucklandAcrossTheYearEnd", "Pacific/Auckland", kYearEnd + 3600, kYearEnd, 0},
    {"LocalMidnightBehindUtc", "PST8PDT", kNewYear - 50, kNewYear, 8},
};

INSTANTIATE_TEST_SUITE_P(Table, SystemClockZones, ::testing::ValuesIn(kZoneCases),
                         [](const auto& param_info) { return std::string(param_info.param.name); });

// A delay correction's fraction reaches the system clock, and stays through the date set after it: to the
// microsecond, as seconds since 1970 in a double hold it.
TEST(SystemClockFraction, ReachesTheSystemClock) {
    ZoneOfTheTest zone("UTC0");
    fake_now = {1798045501, 0};
    handed.clear();
    platform::posix::UseClock(std::make_unique<platform::posix::SystemClock>(RecordSetting, ReadFakeRealtime));
    platform::SetClockTime("17:05:01.045");
    platform::SetClockDate("12-24-2026");
    ASSERT_EQ(handed.size(), 2u);
    EXPECT_NEAR(handed[0].tv_nsec, 45000000, 1000);
    EXPECT_EQ(handed[1].tv_sec, 1798045501 + 86400);
    EXPECT_NEAR(handed[1].tv_nsec, 45000000, 1000);
}

TEST(SystemClock, ARefusalIsAFaultNamingTheCall) {
    platform::posix::SystemClock refusing(RefuseSetting, ReadFakeRealtime);
    try {
        refusing.SetLocalNow(8585.0 * 86400);
        FAIL();
    } catch (const platform::Fault& fault) {
        EXPECT_STREQ(fault.what(), "Permission denied");
        EXPECT_NE(fault.Cause().find("clock_settime"), std::string::npos);
    }
}

}  // namespace

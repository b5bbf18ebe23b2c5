// The POSIX back end's system clock, with reads and settings of the test's
// own: the one write of a step whatever TZ says, and its refusal.
#include <stdlib.h>
#include <time.h>

#include <gtest/gtest.h>

#include <cerrno>
#include <chrono>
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
};

class SystemClockZones : public ::testing::TestWithParam<ZoneCase> {};

// 2026-03-20 15:00:01, 2026-07-15 12:00:01, 2026-12-31 23:59:59 and 2027-01-01 02:30:00 UTC.
constexpr int64_t kMarch = 1774018801, kJuly = 1784116801, kYearEnd = 1798761599, kNewYear = 1798770600;

// Whatever TZ holds, the step takes the clock to the marker's UTC second in
// one write, and the clock reads back as the system's local time of it.
TEST_P(SystemClockZones, GetTheServiceUtcWhateverTzSays) {
    const ZoneCase& c = GetParam();
    ZoneOfTheTest zone(c.tz);
    fake_now = {static_cast<time_t>(c.clock_utc), 123456789};
    handed.clear();
    platform::posix::UseClock(std::make_unique<platform::posix::SystemClock>(RecordSetting, ReadFakeRealtime));

    // The offset as the program takes it: the service's UTC less the clock's reading, UTC too.
    const double offset = static_cast<double>(c.marker_utc) - platform::ClockReading();
    platform::StepClock(std::chrono::round<std::chrono::microseconds>(std::chrono::duration<double>(offset)));

    ASSERT_EQ(handed.size(), 1u);
    const int64_t set_nanoseconds = static_cast<int64_t>(handed[0].tv_sec) * 1'000'000'000 + handed[0].tv_nsec;
    EXPECT_NEAR(static_cast<double>(set_nanoseconds - c.marker_utc * 1'000'000'000), 0.0, 1000.0);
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
    {"NotSetSoUtc", nullptr, kMarch - 7200, kMarch},
    {"Est5EdtInMarch", "EST5EDT", kMarch + 600, kMarch},
    {"NewYorkInJuly", "America/New_York", kJuly - 300, kJuly},
    {"BerlinInJuly", "Europe/Berlin", kJuly + 90, kJuly},
    {"Cet1CestInJuly", "CET-1CEST", kJuly, kJuly},
    {"EasternWithRules", "EST5EDT,M4.1.0/2,M10.5.0/2", kJuly - 3600, kJuly},
    {"Utc0", "UTC0", kJuly + 5, kJuly},
    {"KolkataHalfHour", "Asia/Kolkata", kJuly - 40, kJuly},
    {"SydneyInJanuary", "Australia/Sydney", kNewYear - 100, kNewYear},
    {"Hst10", "HST10", kJuly + 7200, kJuly},
    {"Cet1SignIgnored", "CET-1", kJuly, kJuly},
    {"EasternAcrossTheYearEnd", "EST5EDT", kYearEnd - 86400, kYearEnd},
    {"AucklandAcrossTheYearEnd", "Pacific/Auckland", kYearEnd + 3600, kYearEnd},
    {"LocalMidnightBehindUtc", "PST8PDT", kNewYear - 50, kNewYear},
};

INSTANTIATE_TEST_SUITE_P(Table, SystemClockZones, ::testing::ValuesIn(kZoneCases),
                         [](const auto& param_info) { return std::string(param_info.param.name); });

// The step is the clock's fresh reading plus the offset: a stall between the
// caller's reading and the step, here across midnight, moves the new time
// with it, never back to the day the clock was on.
TEST(SystemClockStep, IsOneWriteFromAFreshReading) {
    ZoneOfTheTest zone("UTC0");
    fake_now = {1798070399, 900'000'000};  // 2026-12-23 23:59:59.9 UTC
    handed.clear();
    platform::posix::UseClock(std::make_unique<platform::posix::SystemClock>(RecordSetting, ReadFakeRealtime));
    const double reading = platform::ClockReading();
    fake_now.tv_nsec = 0;
    fake_now.tv_sec += 1;  // 0.1 s later, 2026-12-24 00:00:00.0
    platform::StepClock(std::chrono::milliseconds{-18'400});
    ASSERT_EQ(handed.size(), 1u);
    EXPECT_EQ(handed[0].tv_sec, 1798070399 - 18);  // 23:59:41.6 of 2026-12-23
    EXPECT_EQ(handed[0].tv_nsec, 600'000'000);
    EXPECT_NEAR(platform::ClockReading(), reading + 0.1 - 18.4, 1e-6);
    EXPECT_EQ(platform::ClockDate(), "12-23-2026");
}

TEST(SystemClock, ARefusalIsAFaultNamingItsCause) {
    platform::posix::SystemClock refusing(RefuseSetting, ReadFakeRealtime);
    try {
        refusing.StepBy(std::chrono::seconds{1});
        FAIL();
    } catch (const platform::Fault& fault) {
        EXPECT_STREQ(fault.what(), "Permission denied");
        EXPECT_NE(fault.Cause().find("CAP_SYS_TIME"), std::string::npos) << fault.Cause();
        EXPECT_EQ(fault.Detail(), "clock_settime: Operation not permitted");
    }
}

}  // namespace

// The clock of a time daemon's samples through the platform's clock calls:
// read as the system clock, never set, one sample for each marker's time and
// date, at the offset from the system clock at the marker, with the leap
// indicator given.
#include <gtest/gtest.h>

#include <ctime>
#include <memory>
#include <string>
#include <vector>

#include "platform.h"
#include "posix/posix.h"
#include "posix/sample_clock.h"
#include "posix/sample_sink.h"

namespace {

using platform::posix::SampleClock;
using platform::posix::SampleSink;

struct Sample {
    timespec received;
    double offset;
    int leap;
};

// The system clock as this test moves it: 2026-12-23 17:05:00.250 UTC, then whatever a step sets.
timespec realtime{1798045500, 250'000'000};
timespec ReadRealtime() { return realtime; }

class RecordingSink final : public SampleSink {
public:
    explicit RecordingSink(std::vector<Sample>& samples) : samples_(samples) {}
    void Hand(const timespec& receive_time, double offset_seconds, int leap) override {
        samples_.push_back({receive_time, offset_seconds, leap});
    }

private:
    std::vector<Sample>& samples_;
};

class SampleClockCalls : public ::testing::Test {
protected:
    void SetUp() override {
        realtime = {1798045500, 250'000'000};
        platform::posix::UseClock(std::make_unique<SampleClock>(
            [this] {
                ++opened_;
                return std::make_unique<RecordingSink>(samples_);
            },
            ReadRealtime));
        // EST: the program's local time is UTC less 5 hours.
        platform::SetClockUtcOffset(5);
    }
    void TearDown() override { platform::posix::UseClock(nullptr); }

    std::vector<Sample> samples_;
    int opened_ = 0;
};

TEST_F(SampleClockCalls, EachMarkersTimeAndDateHandOneSampleAtItsOffset) {
    EXPECT_TRUE(platform::ClockFeedsDaemon());
    EXPECT_TRUE(platform::ClockFeedsDaemon());
    EXPECT_EQ(opened_, 1);  // the sink opened once, at the first asking
    // The service says 17:05:03 UTC (12:05:03 EST) at the marker: 2.75 s ahead of the system clock.
    platform::SetClockTime("12:05:03");
    realtime.tv_sec += 1;  // the date comes later; the marker's moment stands
    platform::SetClockDate("12-23-2026");
    ASSERT_EQ(samples_.size(), 1u);
    EXPECT_EQ(samples_[0].received.tv_sec, 1798045500);
    EXPECT_EQ(samples_[0].received.tv_nsec, 250'000'000);
    EXPECT_NEAR(samples_[0].offset, 2.75, 1e-6);
    EXPECT_EQ(samples_[0].leap, 0);

    // A marker whose line has the next day's date: the date, not the system clock's, counts.
    realtime = {1798045510, 0};
    platform::SetClockLeap(1);
    platform::SetClockTime("12:05:10");
    platform::SetClockDate("12-24-2026");
    ASSERT_EQ(samples_.size(), 2u);
    EXPECT_NEAR(samples_[1].offset, 86400.0, 1e-6);
    EXPECT_EQ(samples_[1].leap, 1);
    EXPECT_EQ(platform::HandedOffsets(), (std::vector<double>{samples_[0].offset, samples_[1].offset}));
}

TEST_F(SampleClockCalls, ReadsAsTheSystemClockAndIsNeverSet) {
    const std::string before = platform::ClockTime();
    platform::SetClockTime("01:00:00");
    platform::SetClockDate("01-01-1990");
    EXPECT_EQ(platform::ClockTime(), before);
    ASSERT_EQ(samples_.size(), 1u);
    EXPECT_LT(samples_[0].offset, -1e8);
}

}  // namespace

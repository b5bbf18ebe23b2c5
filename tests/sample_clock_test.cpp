// The clock of a time daemon's samples through the platform's clock calls:
// read as the system clock, never set, each sample stamped with the reading
// it was given, at the offset from the system clock then, with the leap
// indicator given.
#include <gtest/gtest.h>

#include <chrono>

#include <ctime>
#include <memory>
#include <string>
#include <vector>

#include "platform.h"
#include "posix/clock.h"
#include "posix/daemon_feed/daemon_feed.h"
#include "posix/daemon_feed/sample_sink.h"
#include "posix/read_only_clock.h"
#include "posix/system_clock.h"

namespace {

using platform::posix::DaemonFeed;
using platform::posix::ReadOnlyClock;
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
    void Deliver(const timespec& receive_time, double offset_seconds, int leap) override {
        samples_.push_back({receive_time, offset_seconds, leap});
    }

private:
    std::vector<Sample>& samples_;
};

class SampleClockCalls : public ::testing::Test {
protected:
    void SetUp() override {
        realtime = {1798045500, 250'000'000};
        auto open_sink = [this] {
            ++opened_;
            return std::make_unique<RecordingSink>(samples_);
        };
        platform::posix::UseClock(
            std::make_unique<ReadOnlyClock>(std::make_unique<platform::posix::SystemClock>(nullptr, ReadRealtime)),
            std::make_unique<DaemonFeed>(platform::ClockKeeper::kDaemonSock, open_sink));
    }
    void TearDown() override { platform::posix::UseClock(nullptr); }

    std::vector<Sample> samples_;
    int opened_ = 0;
};

TEST_F(SampleClockCalls, EachSampleIsHandedAtTheReadingsUtcMoment) {
    EXPECT_EQ(platform::OpenClockKeeper(), platform::ClockKeeper::kDaemonSock);
    EXPECT_EQ(platform::OpenClockKeeper(), platform::ClockKeeper::kDaemonSock);
    EXPECT_EQ(opened_, 1);  // the sink opened once, at the first asking
    // Read when the call has its estimate: the system clock's UTC, whatever the zone.
    const double reading = platform::ClockReading();
    EXPECT_NEAR(reading, 1798045500.25, 1e-6);
    realtime.tv_sec += 1;  // the sample is handed later; the reading's moment stands
    platform::HandDaemonSample(reading, 2.75, 0);
    platform::HandDaemonSample(reading + 10, -0.5, 1);
    ASSERT_EQ(samples_.size(), 2u);
    EXPECT_EQ(samples_[0].received.tv_sec, 1798045500);
    EXPECT_NEAR(samples_[0].received.tv_nsec, 250'000'000, 1000);
    EXPECT_EQ(samples_[0].offset, 2.75);
    EXPECT_EQ(samples_[0].leap, 0);
    EXPECT_EQ(samples_[1].received.tv_sec, 1798045510);
    EXPECT_EQ(samples_[1].leap, 1);
    EXPECT_EQ(platform::HandedDaemonOffsets(), (std::vector<double>{2.75, -0.5}));
}

TEST_F(SampleClockCalls, ReadsAsTheSystemClockAndIsNeverSet) {
    const std::string before = platform::ClockTime();
    EXPECT_THROW(platform::StepClock(std::chrono::hours{-1}), platform::Fault);
    EXPECT_EQ(platform::ClockTime(), before);
    EXPECT_TRUE(samples_.empty());
}

}  // namespace

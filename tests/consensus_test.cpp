// The consensus of a call's samples on the simulated machine: lines that
// agree among themselves but not with the rest of the call (a pair of a wrong
// minute, a far end whose time jumps) never give a wrong time, neither to the
// clock nor to a time daemon; a call whose frames hold no majority sets
// nothing. And the frames and the estimate on their own.
#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <tuple>
#include <vector>

#include "result_lines.h"
#include "samples.h"
#include "service_lines.h"

namespace {

using namespace testing_support;
using sequence::Service;

// The far end's seconds, one character each from 19:30:00 UTC, the first marker at kFirstMarker:
// G the right line, W the line of the minute after (a pair of them agree with each other), L the right line
// 200 ms late (the far end's time jumped), '.' a byte of noise. After them a byte of noise every half
// second, so that the call reaches its deadline.
constexpr double kFirstMarker = 6.0;
constexpr double kLate = 0.2;
// The clock reads 19:29:55 at the first marker: 5 s behind the service.
constexpr const char* kClockStart = "19:29:49";
constexpr double kBehind = 5.0;

void Serve(Service service, const std::string& pattern) {
    for (size_t i = 0; i < pattern.size(); ++i) {
        const double at = kFirstMarker + static_cast<double>(i);
        const int second = static_cast<int>(i);
        switch (pattern[i]) {
            case 'G': SendServiceSecond(service, at, 30, second); break;
            case 'W': SendServiceSecond(service, at, 31, second); break;
            case 'L': SendServiceSecond(service, at + kLate, 30, second); break;
            default: sim::PeerSend(at, "\x7f"); break;
        }
    }
    for (double at = kFirstMarker + static_cast<double>(pattern.size()); at < 58; at += 0.5) sim::PeerSend(at, "\x7f");
}

struct Call {
    int status = 0;
    std::vector<double> taken;      // the offsets of the trace's samples, seconds
    std::optional<double> estimate;  // the trace's estimate, when the call set the clock or handed its samples
};

Call RunCall(Service service, const std::string& pattern, const char* samples, bool daemon) {
    sim::Reset("01-23-1995", kClockStart);
    Configure("COM1\r\nMI ATZ|\r\nTL 0\r\n", "GMT0");
    sim::SetEnvironment("VEREVO_SAMPLES", samples);
    if (daemon) sim::KeepTheClockByADaemon();
    ModemAnswersOk();
    sim::PeerReply("ATH\r", "\r\nOK\r\n");
    sim::PeerSend(5.0, "\r\nCONNECT 1200\r\n");
    Serve(service, pattern);
    Call call;
    call.status = sequence::Main(true);
    for (const std::string& line : sim::TraceLines()) {
        const size_t offset = line.find(" UTC offset ");
        if (line.starts_with("marker ") && offset != std::string::npos) call.taken.push_back(std::stod(line.substr(offset + 12)));
        if (line.starts_with("estimate offset ")) call.estimate = std::stod(line.substr(16));
    }
    return call;
}

constexpr Service kServices[] = {Service::kUsno, Service::kActs, Service::kEurope};

std::string ServiceCaseName(Service service) {
    return service == Service::kUsno ? "Usno" : service == Service::kActs ? "Acts" : "Europe";
}

// A consistent wrong pair: two lines of the minute after, agreeing with each other, at the start, in the
// middle and at the end of a call, which then has enough right lines (or, with one sample and the pair just
// after two right lines, not).
struct PairCase {
    const char* name;
    const char* samples;
    std::string pattern;
    bool set;
};

const PairCase kPairCases[] = {
    {"AtTheStart", "8", "WWGGGGGGGGGG", true},
    {"InTheMiddle", "8", "GGGGGWWGGGGGGGGG", true},
    {"AtTheEnd", "8", "GGGGGGGGGWWGGG", true},
    {"AtTheStartOfOne", "1", "WWGGG", true},
    {"InTheMiddleOfOne", "1", "GWWGGG", true},
    {"AfterTwoRightLinesOfOne", "1", "GGWW", false},
};

class WrongPairs : public ::testing::TestWithParam<std::tuple<Service, PairCase, bool>> {};

TEST_P(WrongPairs, NeverGiveAWrongTime) {
    const auto& [service, c, daemon] = GetParam();
    const Call call = RunCall(service, c.pattern, c.samples, daemon);
    const double right = kBehind + Lateness(service);
    for (const double offset : call.taken) EXPECT_NEAR(offset, right, 1e-6);
    for (const double offset : platform::HandedDaemonOffsets()) EXPECT_NEAR(offset, right, 1e-6);
    EXPECT_EQ(platform::HandedDaemonOffsets().size(), daemon ? call.taken.size() : 0u);
    if (!c.set) {
        EXPECT_TRUE(call.taken.empty());
        EXPECT_FALSE(call.estimate);
        EXPECT_TRUE(sim::ClockSettings().empty());
        EXPECT_EQ(call.status, 14) << sim::Console();
        return;
    }
    EXPECT_EQ(call.status, 0) << sim::Console();
    EXPECT_EQ(call.taken.size(), static_cast<size_t>(std::stoi(c.samples)));
    ASSERT_TRUE(call.estimate) << sim::Console();
    EXPECT_NEAR(*call.estimate, right, 1e-6);
    EXPECT_EQ(sim::ClockSettings().size(), daemon ? 0u : 1u);
}

INSTANTIATE_TEST_SUITE_P(Table, WrongPairs,
                         ::testing::Combine(::testing::ValuesIn(kServices), ::testing::ValuesIn(kPairCases),
                                            ::testing::Bool()),
                         [](const auto& param_info) {
                             return ServiceCaseName(std::get<0>(param_info.param)) + std::get<1>(param_info.param).name +
                                    (std::get<2>(param_info.param) ? "ToADaemon" : "");
                         });

// A far end whose time jumps by 200 ms during the call, splitting its samples into two frames: the call
// takes markers until one frame holds the eight it wants, or to its deadline; the clock is stepped by the
// frame that holds a majority and at least three, by its samples alone; without one nothing is set, and
// the call ends as one without a usable time code.
struct FrameCase {
    const char* name;
    std::string pattern;
    size_t taken;                    // the samples of the call
    std::optional<double> estimate;  // less the right offset; nothing: nothing set
    std::string told;                // set: how many agreeing markers it was set from; else why not, on standard error
};

const FrameCase kFrameCases[] = {
    {"FourAndFour", "GGGGGGLLLLLL", 8, std::nullopt, "the call's 8 samples fall into frames of 4, 4, none a majority"},
    {"FiveAndThree", "GGGGGGGLLLLL", 8, 0.0, "5"},
    {"ThreeAndFive", "GGGGGLLLLLLL", 8, -kLate, "5"},
    // Eight samples, five before the jump, are not yet a frame of eight: those after it outnumber them.
    {"FiveThenEightAfterTheJump", "GGGGGGGLLLLLLLLLL", 13, -kLate, "8"},
    // Three samples by the deadline, two of them agreeing: a majority, but too few to set by.
    {"TwoAndOne", "GGGGLLL", 3, std::nullopt, "only 2 of the call's samples agree, fewer than 3"},
};

class SplitCalls : public ::testing::TestWithParam<std::tuple<Service, FrameCase>> {};

TEST_P(SplitCalls, SetByTheMajorityFrameOrNotAtAll) {
    const auto& [service, c] = GetParam();
    const Call call = RunCall(service, c.pattern, "8", false);
    EXPECT_EQ(call.taken.size(), c.taken);
    const double right = kBehind + Lateness(service);
    if (!c.estimate) {
        EXPECT_FALSE(call.estimate);
        EXPECT_TRUE(sim::ClockSettings().empty());
        EXPECT_EQ(call.status, 14);
        EXPECT_EQ(WithoutResults(sim::ErrorOutput()), "verevo: no time set: " + c.told + "\n");
        EXPECT_EQ(LastResult(sim::ErrorOutput())["result"], "no-consensus") << sim::ErrorOutput();
        EXPECT_NE(sim::Console().find("Press Escape to Cancel\n\nCall duration: "), std::string::npos) << sim::Console();
        return;
    }
    EXPECT_EQ(call.status, 0);
    ASSERT_TRUE(call.estimate) << sim::Console() << sim::ErrorOutput();
    EXPECT_NEAR(*call.estimate, right + *c.estimate, 1e-6);
    EXPECT_NE(sim::Console().find("from " + c.told + " agreeing markers."), std::string::npos) << sim::Console();
    EXPECT_EQ(WithoutResults(sim::ErrorOutput()), "");
}

INSTANTIATE_TEST_SUITE_P(Table, SplitCalls,
                         ::testing::Combine(::testing::ValuesIn(kServices), ::testing::ValuesIn(kFrameCases)),
                         [](const auto& param_info) {
                             return ServiceCaseName(std::get<0>(param_info.param)) + std::get<1>(param_info.param).name;
                         });

// Frames on their own: each offset within 25 ms of its frame's median.
TEST(Frames, AreRunsWithinTheWindowOfTheirMedian) {
    const struct {
        const char* name;
        std::vector<double> offsets;
        std::vector<double> largest;
        std::vector<size_t> sizes;
    } cases[] = {
        {"One", {0.5}, {0.5}, {1}},
        {"TwoGroups", {0.21, 0.0, 0.2, 0.01, 0.02}, {0.0, 0.01, 0.02}, {3, 2}},
        // 40 ms wide, each within 25 ms of the median.
        {"NearlyAsWideAsTwoWindows", {0.0, 0.02, 0.04}, {0.0, 0.02, 0.04}, {3}},
        {"WiderThanTwoWindows", {0.0, 0.03, 0.06}, {0.0, 0.03}, {2, 1}},
        {"OfTwoAsLargeTheNarrower", {0.0, 0.02, 0.1, 0.11}, {0.1, 0.11}, {2, 2}},
        {"FourAndFour", {0.0, 0.2, 0.0, 0.2, 0.0, 0.2, 0.0, 0.2}, {0.0, 0.0, 0.0, 0.0}, {4, 4}},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(sequence::LargestFrame(c.offsets), c.largest) << c.name;
        EXPECT_EQ(sequence::FrameSizes(c.offsets), c.sizes) << c.name;
    }
    EXPECT_TRUE(sequence::LargestFrame({}).empty());
}

// The estimate is the mean of the least delayed quarter, the largest offsets: of eight the two largest,
// never the middle ones nor the last; the largest alone is dropped when it stands out (a marker made early),
// and only when two others are left to tell.
TEST(Estimate, TakesTheLeastDelayedQuarter) {
    const struct {
        const char* name;
        std::vector<double> frame;
        double estimate;
    } cases[] = {
        {"Eight", {0.040, 0.010, 0.030, 0.020, 0.038, 0.015, 0.025, 0.005}, 0.039},
        {"Sixteen", {0.002, 0.004, 0.006, 0.008, 0.010, 0.012, 0.014, 0.016, 0.018, 0.020, 0.022, 0.024, 0.026, 0.028,
                     0.030, 0.001},
         0.027},
        {"Five", {0.010, 0.030, 0.020, 0.031, 0.015}, 0.0305},
        {"FourTheLargest", {0.040, 0.010, 0.038, 0.020}, 0.040},
        {"One", {0.5}, 0.5},
        {"AnEarlyOneDropped", {0.010, 0.050, 0.011, 0.012}, 0.012},
        {"AnEarlyOneOfEightDropped", {0.050, 0.012, 0.011, 0.012, 0.003, 0.008, 0.004, 0.002}, 0.012},
        {"WithinTheJitterKept", {0.010, 0.013, 0.011, 0.012}, 0.013},
        {"OfTwoNoneDropped", {0.050, 0.010}, 0.050},
    };
    for (const auto& c : cases) EXPECT_NEAR(sequence::Estimate(c.frame), c.estimate, 1e-12) << c.name;
}

}  // namespace

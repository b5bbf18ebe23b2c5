// The consensus of a call's samples on the simulated machine: lines that
// agree among themselves but not with the rest of the call (a pair of a wrong
// minute, a far end whose time jumps) never give a wrong time, neither to the
// clock nor to a time daemon; a call whose frames hold no majority sets
// nothing. And the frames and the estimate on their own.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <optional>
#include <string>
#include <tuple>
#include <vector>

#include "result_lines.h"
#include "consensus.h"
#include "main_sequence.h"
#include "samples.h"
#include "service_lines.h"

namespace {

using namespace testing_support;
using sequence::Service;

// The far end's seconds, one character each from 19:30:00 UTC, the first marker at kFirstMarker:
// G the right line, W the line of the minute after (a pair of them agree with each other), D a damaged line
// in its place (its first character a letter), whose marker a chain of three whole lines bridges, L the right
// line 200 ms late (the far end's time jumped), E the right line sent early by early seconds, R the right line
// read late (its marker in one read with the bytes after it, so that its echo leaves late), A the right line
// 1 ms early (a service's advance swollen by a late echo), S the right line with '*' 10 ms early (a service's
// assumed advance longer than the line's delay), '.' a byte of noise. After them a byte of noise every
// half second, so that the call reaches its deadline.
constexpr double kFirstMarker = 6.0;
constexpr double kLate = 0.2;
// The clock reads 19:29:55 at the first marker: 5 s behind the service.
constexpr const char* kClockStart = "19:29:49";
constexpr double kBehind = 5.0;

constexpr double kSwollen = 0.001;
constexpr double kStarEarly = 0.010;

void Serve(Service service, const std::string& pattern, double early = 0) {
    for (size_t i = 0; i < pattern.size(); ++i) {
        const double at = kFirstMarker + static_cast<double>(i);
        const int second = static_cast<int>(i);
        switch (pattern[i]) {
            case 'G': SendServiceSecond(service, at, 30, second); break;
            case 'W': SendServiceSecond(service, at, 31, second); break;
            case 'D': SendServiceLine(service, at, "X" + ServiceLine(service, 31, second).substr(1)); break;
            case 'L': SendServiceSecond(service, at + kLate, 30, second); break;
            case 'E': SendServiceSecond(service, at - early, 30, second); break;
            case 'A': SendServiceSecond(service, at - kSwollen, 30, second); break;
            case 'S': SendServiceSecond(service, at - kStarEarly, 30, second, '*'); break;
            case 'R': {
                // The European marker comes a character before its CR, the on-time byte.
                const size_t marker = OnTimeIndex(service) - (service == sequence::kEurope ? 1 : 0);
                PeerSendLineReadLate(at, ServiceLine(service, 30, second) + "\r\n", marker);
                break;
            }
            default: sim::PeerSend(at, "\x7f"); break;
        }
    }
    for (double at = kFirstMarker + static_cast<double>(pattern.size()); at < 58; at += 0.5) sim::PeerSend(at, "\x7f");
}

struct Call {
    int status = 0;
    std::vector<sequence::TakenSample> taken;  // the call's samples, the dropped ones too
    std::optional<double> estimate;  // seconds, the call's estimate, when it set the clock or handed its samples
};

Call RunCall(Service service, const std::string& pattern, const char* samples, bool daemon, double early = 0) {
    sim::Reset("01-23-1995", kClockStart);
    Configure("COM1\r\nMI ATZ|\r\nTL 0\r\n", "GMT0");
    sim::SetEnvironment("VEREVO_SAMPLES", samples);
    if (daemon) sim::KeepTheClockByADaemon();
    ModemAnswersOk();
    sim::PeerReply("ATH\r", "\r\nOK\r\n");
    sim::PeerSend(5.0, "\r\nCONNECT 1200\r\n");
    Serve(service, pattern, early);
    sequence::Run run;
    Call call;
    call.status = sequence::Main(run, true);
    call.taken = run.samples.Taken;
    if (run.Estimate) call.estimate = run.Estimate->offset;
    return call;
}

// A daemon, when one keeps the clock, was handed the estimate (seconds) and nothing
// else: one sample for the call.
void ExpectHandedAlone(bool daemon, double estimate) {
    const std::vector<double> handed = platform::HandedDaemonOffsets();
    ASSERT_EQ(handed.size(), daemon ? 1u : 0u);
    if (daemon) {
        EXPECT_NEAR(handed[0], estimate, 1e-6);
    }
}

constexpr Service kServices[] = {sequence::kUsno, sequence::kActs, sequence::kEurope};

std::string JoinedTrace() {
    std::string trace;
    for (const std::string& line : sim::TraceLines()) trace += line + "\n";
    return trace;
}

std::string ServiceCaseName(Service service) {
    return service == sequence::kUsno ? "Usno" : service == sequence::kActs ? "Acts" : "Europe";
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
    for (const sequence::TakenSample& sample : call.taken) EXPECT_NEAR(sample.offset, right, 1e-6);
    for (const double offset : platform::HandedDaemonOffsets()) EXPECT_NEAR(offset, right, 1e-6);
    EXPECT_EQ(platform::HandedDaemonOffsets().size(), daemon && c.set ? 1u : 0u);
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
// frame that holds a majority and at least three, by its samples alone, or a daemon gets that frame's
// estimate as its one sample; without one nothing is set or handed, and the call ends as one without a
// usable time code.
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

class SplitCalls : public ::testing::TestWithParam<std::tuple<Service, FrameCase, bool>> {};

TEST_P(SplitCalls, SetByTheMajorityFrameOrNotAtAll) {
    const auto& [service, c, daemon] = GetParam();
    const Call call = RunCall(service, c.pattern, "8", daemon);
    EXPECT_EQ(call.taken.size(), c.taken);
    const double right = kBehind + Lateness(service);
    if (!c.estimate) {
        EXPECT_FALSE(call.estimate);
        EXPECT_TRUE(sim::ClockSettings().empty());
        EXPECT_TRUE(platform::HandedDaemonOffsets().empty());
        EXPECT_EQ(call.status, 14);
        EXPECT_EQ(WithoutResults(sim::ErrorOutput()), "verevo: no time set: " + c.told + "\n");
        EXPECT_EQ(LastResult(sim::ErrorOutput())["result"], "no-consensus") << sim::ErrorOutput();
        EXPECT_NE(sim::Console().find("Press Escape to Cancel\n\nCall duration: "), std::string::npos) << sim::Console();
        return;
    }
    EXPECT_EQ(call.status, 0);
    ASSERT_TRUE(call.estimate) << sim::Console() << sim::ErrorOutput();
    EXPECT_NEAR(*call.estimate, right + *c.estimate, 1e-6);
    ExpectHandedAlone(daemon, *call.estimate);
    EXPECT_EQ(sim::ClockSettings().size(), daemon ? 0u : 1u);
    EXPECT_NE(sim::Console().find("from " + c.told + " agreeing markers."), std::string::npos) << sim::Console();
    EXPECT_EQ(WithoutResults(sim::ErrorOutput()), "");
}

INSTANTIATE_TEST_SUITE_P(Table, SplitCalls,
                         ::testing::Combine(::testing::ValuesIn(kServices), ::testing::ValuesIn(kFrameCases),
                                            ::testing::Bool()),
                         [](const auto& param_info) {
                             return ServiceCaseName(std::get<0>(param_info.param)) + std::get<1>(param_info.param).name +
                                    (std::get<2>(param_info.param) ? "ToADaemon" : "");
                         });

// A wrong chain: three whole lines of the minute after, agreeing among themselves, and three damaged lines
// that it bridges give four samples a minute off before the right lines give eight. The minority's samples
// are taken, but neither the clock nor a daemon ever sees them: the daemon gets the majority's estimate as
// its one sample of the call.
class WrongChain : public ::testing::TestWithParam<std::tuple<Service, bool>> {};

TEST_P(WrongChain, NeverReachesTheClockNorTheDaemon) {
    const auto& [service, daemon] = GetParam();
    const Call call = RunCall(service, "WWWDDDGGGGGGGGGG", "8", daemon);
    const double right = kBehind + Lateness(service);
    ASSERT_EQ(call.taken.size(), 12u) << sim::Console();
    EXPECT_EQ(std::count_if(call.taken.begin(), call.taken.end(),
                            [&](const sequence::TakenSample& sample) {
                                return std::fabs(sample.offset - (right + 60)) < 1e-6;
                            }),
              4);
    EXPECT_EQ(std::count_if(call.taken.begin(), call.taken.end(),
                            [](const sequence::TakenSample& sample) { return sample.bridged; }),
              3);
    EXPECT_EQ(call.status, 0) << sim::Console();
    ASSERT_TRUE(call.estimate) << sim::Console();
    EXPECT_NEAR(*call.estimate, right, 1e-6);
    ExpectHandedAlone(daemon, *call.estimate);
    EXPECT_EQ(sim::ClockSettings().size(), daemon ? 0u : 1u);
    EXPECT_NE(sim::Console().find("from 8 agreeing markers."), std::string::npos) << sim::Console();
}

INSTANTIATE_TEST_SUITE_P(Table, WrongChain, ::testing::Combine(::testing::ValuesIn(kServices), ::testing::Bool()),
                         [](const auto& param_info) {
                             return ServiceCaseName(std::get<0>(param_info.param)) +
                                    (std::get<1>(param_info.param) ? "ToADaemon" : "ToTheClock");
                         });

// A far end that sends some of its markers early, as a noise byte taken for a marker does: two or three of
// eight, or four of sixteen, by 4, 8 or 24 ms, set the clock within 1 ms (three of eight within 2 ms).
struct EarlyCase {
    const char* name;
    const char* samples;
    std::string pattern;  // the call's first two lines give no sample
    double bound;         // seconds
};

const EarlyCase kEarlyCases[] = {
    {"TwoOfEight", "8", "GGGEGGGEGG", 0.001},
    {"ThreeOfEight", "8", "GGEGGEGGEG", 0.002},
    {"FourOfSixteen", "16", "GGGEGGGEGGGEGGGEGG", 0.001},
};

class EarlyMarkers : public ::testing::TestWithParam<std::tuple<Service, EarlyCase, double>> {};

TEST_P(EarlyMarkers, MoveTheTimeSetLessThanTheirBound) {
    const auto& [service, c, early] = GetParam();
    const Call call = RunCall(service, c.pattern, c.samples, false, early);
    const double right = kBehind + Lateness(service);
    ASSERT_TRUE(call.estimate) << sim::Console();
    EXPECT_EQ(call.status, 0);
    EXPECT_LT(std::fabs(*call.estimate - right), c.bound) << *call.estimate - right;
    EXPECT_NE(JoinedTrace().find("estimate leaves out "), std::string::npos) << JoinedTrace();
}

INSTANTIATE_TEST_SUITE_P(Table, EarlyMarkers,
                         ::testing::Combine(::testing::ValuesIn(kServices), ::testing::ValuesIn(kEarlyCases),
                                            ::testing::Values(0.004, 0.008, 0.024)),
                         [](const auto& param_info) {
                             return ServiceCaseName(std::get<0>(param_info.param)) + std::get<1>(param_info.param).name +
                                    std::to_string(std::lround(std::get<2>(param_info.param) * 1e3)) + "ms";
                         });

// A marker read late, so that its echo leaves late: a service that averages its last three round trips
// sends the next three markers early, and the estimate leaves those out.
TEST(LateEcho, TheMarkersItMakesEarlyAreNotTakenAsLeastDelayed) {
    for (const Service service : {sequence::kActs, sequence::kEurope}) {
        SCOPED_TRACE(ServiceCaseName(service));
        const Call call = RunCall(service, "GGGGRAAAGGGG", "8", false);
        ASSERT_TRUE(call.estimate) << sim::Console();
        EXPECT_NEAR(*call.estimate, kBehind + Lateness(service), 1e-5);
        const std::string trace = JoinedTrace();
        EXPECT_NE(trace.find("late echo: marker read 0.008333 s late"), std::string::npos) << trace;
        EXPECT_NE(trace.find("estimate leaves out 3 markers after a late echo"), std::string::npos) << trace;
    }
}

// A service whose loop-back holds only after eleven '*' (the eleventh and those after it count): once its
// '#' markers come, the '*' samples before are dropped, and the frame is of '#' alone, however many '*' it
// would have held.
TEST(StarsThenHashes, AFrameIsOfOneKindOfMarker) {
    for (const Service service : {sequence::kActs, sequence::kEurope}) {
        SCOPED_TRACE(ServiceCaseName(service));
        const Call call = RunCall(service, "SSSSSSSSSSSSSSSGGGGGGGGGG", "8", false);
        ASSERT_TRUE(call.estimate) << sim::Console();
        EXPECT_NEAR(*call.estimate, kBehind + Lateness(service), 1e-5);
        EXPECT_EQ(call.taken.size(), 13u);
        EXPECT_NE(JoinedTrace().find("'#' markers come: the 5 samples taken before are dropped"), std::string::npos)
            << JoinedTrace();
    }
}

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

sequence::FrameEstimate EstimateOf(const std::vector<double>& offsets, const std::vector<bool>& after_late_echo = {}) {
    std::vector<sequence::FrameMarker> frame;
    for (size_t n = 0; n < offsets.size(); ++n) frame.push_back({offsets[n], n < after_late_echo.size() && after_late_echo[n]});
    return sequence::Estimate(frame);
}

// The estimate is the mean of the least delayed quarter, the largest offsets: of eight the two largest,
// never the middle ones nor the last.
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
        {"Five", {0.010, 0.014, 0.012, 0.015, 0.013}, 0.0145},
        {"FourTheLargest", {0.040, 0.010, 0.038, 0.020}, 0.040},
        {"One", {0.5}, 0.5},
        {"OfTwoNoneLeftOut", {0.050, 0.010}, 0.050},
    };
    for (const auto& c : cases) EXPECT_NEAR(EstimateOf(c.frame).offset, c.estimate, 1e-12) << c.name;
}

// Markers that lead the rest of the frame by more than the rest's least delayed half spreads (and by more
// than 1.5 ms) count for nothing, however many of them, as long as those left are a majority: a noise byte
// taken for a marker, or a far end that sent some early, puts them there.
TEST(Estimate, LeavesOutMarkersThatStandApartAhead) {
    const double good[] = {0.0100, 0.0101, 0.0099, 0.0100, 0.0098, 0.0101, 0.0100, 0.0099,
                           0.0100, 0.0101, 0.0099, 0.0100, 0.0098, 0.0101, 0.0100, 0.0099};
    const struct {
        const char* name;
        size_t markers;
        std::vector<double> early;  // seconds ahead of the good ones, one a marker; the rest of the frame good
        size_t left_out;
    } cases[] = {
        {"OneOfEight4ms", 8, {0.004}, 1},
        {"OneOfEight8ms", 8, {0.008}, 1},
        {"TwoOfEight8ms", 8, {0.0083, 0.0083}, 2},
        {"TwoOfEight2msAndUnequal", 8, {0.002, 0.0024}, 2},
        {"ThreeOfEight24ms", 8, {0.024, 0.024, 0.024}, 3},
        {"FourOfSixteen16ms", 16, {0.0167, 0.0167, 0.0167, 0.0167}, 4},
        {"SevenOfSixteen8ms", 16, {0.008, 0.008, 0.008, 0.008, 0.008, 0.008, 0.008}, 7},
        // Half of them ahead: they are no minority, and the least delayed are theirs.
        {"FourOfEightAreNoMinority", 8, {0.008, 0.008, 0.008, 0.008}, 0},
        {"LessThanTheLeastBoundIsKept", 8, {0.0014}, 0},
        {"TwoOfTwoNone", 2, {0.008}, 0},
    };
    for (const auto& c : cases) {
        std::vector<double> frame(good, good + c.markers);
        for (size_t n = 0; n < c.early.size(); ++n) frame[n] += c.early[n];
        const sequence::FrameEstimate estimate = EstimateOf(frame);
        EXPECT_EQ(estimate.standing_apart, c.left_out) << c.name;
        if (c.left_out > 0) {
            EXPECT_NEAR(estimate.offset, 0.0101, 0.00005) << c.name;
        }
    }
    // Beyond the spread of the rest's least delayed half, when that is wider than the least bound: a marker
    // 3 ms ahead of others spread over 2 ms stands apart, one 3 ms ahead of others spread over 4 ms does not,
    // however far the most delayed lag.
    EXPECT_EQ(EstimateOf({0.013, 0.010, 0.009, 0.008, -0.020, -0.030}).standing_apart, 1u);
    EXPECT_EQ(EstimateOf({0.013, 0.010, 0.0085, 0.006, 0.0055, 0.005}).standing_apart, 0u);
}

// Markers that came after a late echo of the program's may come early, the service's advance swollen: they
// are never taken as least delayed, unless nothing else is left.
TEST(Estimate, LeavesOutMarkersAfterALateEcho) {
    const std::vector<double> frame = {0.0105, 0.0104, 0.0101, 0.0100, 0.0099, 0.0098, 0.0097, 0.0096};
    const sequence::FrameEstimate estimate = EstimateOf(frame, {true, true, false, false, false, false, false, false});
    EXPECT_EQ(estimate.after_late_echo, 2u);
    EXPECT_NEAR(estimate.offset, 0.01005, 1e-12);
    const sequence::FrameEstimate all_late = EstimateOf({0.0105, 0.0101}, {true, true});
    EXPECT_EQ(all_late.after_late_echo, 0u);
    EXPECT_NEAR(all_late.offset, 0.0105, 1e-12);
}

}  // namespace

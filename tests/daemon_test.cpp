// Samples handed to a real chronyd, started by each test for itself without
// control of the clock: chronyc must show the reference clock with every
// sample and the offset handed over, an announced leap second in chronyd's
// leap status, and with the shipped example's lines the error that each
// service's samples are worth, each call's one sample taken, and the line in
// use selected from the third call on.
#include <unistd.h>

#include <gtest/gtest.h>

#include <cmath>
#include <cstdlib>
#include <map>
#include <memory>
#include <ostream>
#include <regex>
#include <sstream>
#include <string>

#include "chronyd.h"
#include "file_text.h"
#include "private_ipc.h"
#include "waiting.h"
#include "platform.h"
#include "posix/daemon_feed/refclock_formats.h"
#include "posix/daemon_feed/sample_sink.h"

namespace {

using testing_support::Chronyd;
using testing_support::PrivateShmUnit;
using testing_support::kChronycInterval;
using testing_support::WaitUntil;

// Samples handed in a row, as that many calls hand one each.
constexpr int kSamples = 8;
// chronyd selects a reference clock, and takes its leap announcement, once its regression holds this many
// samples: whatever the refclock line's options, the third call's sample is the first it may select.
constexpr int kSamplesToSelect = 3;
// chronyd's own arithmetic may round; a few milliseconds is what the tests allow.
constexpr double kTolerance = 0.003;

// The sink opens once chronyd has made its socket or segment.
std::unique_ptr<platform::posix::SampleSink> OpenSink(const std::string& setting) {
    std::unique_ptr<platform::posix::SampleSink> sink;
    WaitUntil(
        [&] {
            try {
                sink = platform::posix::MakeSampleSink(setting);
            } catch (const platform::Fault&) {
            }
            return sink != nullptr;
        },
        10, kChronycInterval);
    return sink;
}

int SampleCount(Chronyd& chronyd, const std::string& refid = "DIAL") {
    const auto row = chronyd.Row("sourcestats", refid);
    return row && row->size() > 1 ? std::atoi((*row)[1].c_str()) : 0;
}

struct Output {
    const char* name;
    std::string refclock;  // after "refclock" in chrony.conf; {dir} is the test's directory
    std::string setting;   // VEREVO_CLOCK; {dir} likewise
    int shm_unit;          // -1 for a socket
};

std::string WithDirectory(std::string text, const std::string& dir) {
    const size_t at = text.find("{dir}");
    return at == std::string::npos ? text : text.replace(at, 5, dir);
}

struct Offset {
    const char* name;
    Output output;
    double offset;
};

void PrintTo(const Offset& c, std::ostream* out) { *out << c.name; }

class HandedSamples : public testing_support::WithChronyd<Offset> {};

// noselect: chronyd keeps every sample as measured instead of taking the
// source and then seeing each later sample against its own correction.
// minsamples: samples that all agree look like too few runs to chronyd's
// regression, which would otherwise drop the oldest.
TEST_P(HandedSamples, ChronydHoldsEverySampleAtTheOffsetHandedOver) {
    const Offset& c = GetParam();
    PrivateShmUnit unit(c.output.shm_unit);
    if (!unit.Unavailable().empty()) GTEST_SKIP() << unit.Unavailable();
    Chronyd chronyd(c.output.refclock + " noselect minsamples " + std::to_string(kSamples));
    ASSERT_TRUE(chronyd.WaitUntilServing(10)) << chronyd.Log();
    const auto sink = OpenSink(WithDirectory(c.output.setting, chronyd.Directory()));
    ASSERT_NE(sink, nullptr) << chronyd.Log();
    for (int handed = 1; handed <= kSamples; ++handed) {
        sink->Deliver(testing_support::RealtimePlus(0), c.offset, platform::posix::kLeapNone);
        ASSERT_TRUE(WaitUntil([&] { return SampleCount(chronyd) == handed; }, 5, kChronycInterval))
            << "sample " << handed << ": chronyd holds " << SampleCount(chronyd) << "\n" << chronyd.Log();
    }
    const auto stats = chronyd.Row("sourcestats", "DIAL");
    ASSERT_TRUE(stats && stats->size() >= 8);
    EXPECT_EQ(std::atoi((*stats)[1].c_str()), kSamples);
    // chronyc gives the system clock minus the source, the other way round from the offset handed over.
    EXPECT_NEAR(std::atof((*stats)[6].c_str()), -c.offset, kTolerance);  // the offset estimated from them all
    const auto source = chronyd.Row("sources", "DIAL");
    ASSERT_TRUE(source && source->size() >= 10);
    EXPECT_NEAR(std::atof((*source)[8].c_str()), -c.offset, kTolerance);  // the last sample as measured
}

const Output kSock{"Sock", "SOCK {dir}/refclock.sock refid DIAL poll -1 filter 1", "sock:{dir}/refclock.sock", -1};
Output Shm(int unit) {
    return {"Shm", "SHM " + std::to_string(unit) + " refid DIAL poll -1 dpoll -2 filter 1", "shm:" + std::to_string(unit),
            unit};
}

// Each case its own shared-memory unit, so that cases may run side by side.
INSTANTIATE_TEST_SUITE_P(, HandedSamples,
                         ::testing::Values(Offset{"SockAhead", kSock, 0.250}, Offset{"SockBehind", kSock, -0.125},
                                           Offset{"ShmAhead", Shm(7), 0.250}, Offset{"ShmBehind", Shm(8), -0.125}),
                         [](const auto& test) { return std::string(test.param.name); });

struct Leap {
    const char* name;
    Output output;
    int leap;
    const char* status;  // as chronyc's tracking names it
};

void PrintTo(const Leap& c, std::ostream* out) { *out << c.name; }

class AnnouncedLeap : public testing_support::WithShiftedChronyd<Leap> {};

// chronyd takes a leap announcement only from the source it has selected,
// which takes three samples, and only on 30 June or 31 December: this
// chronyd believes, through libfaketime, that it is noon of the next such
// day, and the samples carry receive times on that shifted clock.
TEST_P(AnnouncedLeap, ReachesChronydsLeapStatus) {
    const Leap& c = GetParam();
    const long shift = testing_support::SecondsToNextLeapDay();
    PrivateShmUnit unit(c.output.shm_unit);
    if (!unit.Unavailable().empty()) GTEST_SKIP() << unit.Unavailable();
    Chronyd chronyd(c.output.refclock + " prefer trust", shift);
    ASSERT_TRUE(chronyd.WaitUntilServing(10)) << chronyd.Log();
    const auto sink = OpenSink(WithDirectory(c.output.setting, chronyd.Directory()));
    ASSERT_NE(sink, nullptr) << chronyd.Log();
    auto leap_status = [&] {
        const auto rows = chronyd.Report("tracking");
        return rows.empty() ? std::string() : rows[0].back();
    };
    for (int handed = 1; handed <= kSamplesToSelect; ++handed) {
        sink->Deliver(testing_support::RealtimePlus(shift), 0.250, c.leap);
        ASSERT_TRUE(WaitUntil([&] { return SampleCount(chronyd) == handed; }, 10, kChronycInterval))
            << chronyd.Log();
    }
    // Bounds for a busy machine: each wait ends as soon as chronyd shows it.
    EXPECT_TRUE(WaitUntil([&] { return leap_status() == c.status; }, 10, kChronycInterval)) << chronyd.Log();
    const auto tracking = chronyd.Report("tracking");
    ASSERT_FALSE(tracking.empty());
    ASSERT_GE(tracking[0].size(), 14u);
    EXPECT_EQ(tracking[0][1], "DIAL");
    EXPECT_EQ(tracking[0].back(), c.status) << chronyd.Log();
    // Without control of the clock, chronyd counts the whole offset as still to
    // correct: the system clock slow (positive) by what the service is ahead.
    EXPECT_NEAR(std::atof(tracking[0][4].c_str()), 0.250, kTolerance);
}

INSTANTIATE_TEST_SUITE_P(, AnnouncedLeap,
                         ::testing::Values(Leap{"SockInsert", kSock, platform::posix::kLeapInsert, "Insert second"},
                                           Leap{"ShmDelete", Shm(9), platform::posix::kLeapDelete, "Delete second"}),
                         [](const auto& test) { return std::string(test.param.name); });

// What a sample of each service is worth, as chronyc's sources should show it
// with the example's lines: about a millisecond where the loop-back measures
// the line, the one-way delay nobody measures on the Naval Observatory's. A
// line without precision would show chronyd's estimate of the system clock's,
// tens of nanoseconds.
TEST(ChronyExample, EachServicesLineGivesChronydItsError) {
    if (access(testing_support::kChronyd, X_OK) != 0) GTEST_SKIP() << testing_support::kChronyd << " is not installed";
    const std::map<std::string, double> error = {{"USNO", 0.030}, {"NIST", 0.001}, {"PTB", 0.001}};
    std::map<std::string, int> lines;
    std::istringstream example(testing_support::ReadFile(VEREVO_EXAMPLE_CHRONY_CONF));
    const std::regex refclock(R"(^#?refclock (SOCK /run/chrony\.verevo\.sock|SHM (\d+)\S*) (refid (\w+) .*)$)");
    for (std::string line; std::getline(example, line);) {
        std::smatch match;
        if (!std::regex_match(line, match, refclock)) continue;
        SCOPED_TRACE(line);
        const std::string refid = match[4].str();
        ASSERT_TRUE(error.contains(refid));
        ++lines[refid];
        const bool shm = match[2].matched;
        PrivateShmUnit unit(shm ? std::stoi(match[2].str()) : -1);
        if (!unit.Unavailable().empty()) GTEST_SKIP() << unit.Unavailable();
        Chronyd chronyd((shm ? match[1].str() : "SOCK {dir}/verevo.sock") + " " + match[3].str() + " noselect");
        ASSERT_TRUE(chronyd.WaitUntilServing(10)) << chronyd.Log();
        const auto sink = OpenSink(shm ? "shm:" + match[2].str() : WithDirectory("sock:{dir}/verevo.sock", chronyd.Directory()));
        ASSERT_NE(sink, nullptr) << chronyd.Log();
        sink->Deliver(testing_support::RealtimePlus(0), 0.250, platform::posix::kLeapNone);
        std::optional<std::vector<std::string>> source;
        ASSERT_TRUE(WaitUntil([&] { return (source = chronyd.Row("sources", refid)) && source->size() >= 10 &&
                                           std::atof((*source)[8].c_str()) != 0; },
                              5, kChronycInterval))
            << chronyd.Log();
        EXPECT_NEAR(std::atof((*source)[9].c_str()), error.at(refid), 1e-6);
    }
    for (const auto& [refid, seconds] : error) EXPECT_GE(lines[refid], 1) << "the example has no line for " << refid;
}

// The line the example has in use, fed as the calls feed it: one sample a call, each after chronyd has
// counted the source unreachable since the one before (eight of its polls without one). chronyd takes each,
// and selects the source from the third on, when its regression has three samples.
TEST(ChronyExample, TheLineInUseTakesASampleACallAndIsSelectedFromTheThird) {
    if (access(testing_support::kChronyd, X_OK) != 0) GTEST_SKIP() << testing_support::kChronyd << " is not installed";
    std::string options, refid;  // of the SOCK line in use: all after its socket, and its refid
    int lines = 0;
    std::istringstream example(testing_support::ReadFile(VEREVO_EXAMPLE_CHRONY_CONF));
    const std::regex refclock(R"(^refclock SOCK /run/chrony\.verevo\.sock (refid (\w+) .*)$)");
    for (std::string line; std::getline(example, line);) {
        std::smatch match;
        if (!std::regex_match(line, match, refclock)) continue;
        options = match[1].str();
        refid = match[2].str();
        ++lines;
    }
    ASSERT_EQ(lines, 1) << "the example should have one SOCK line in use";
    Chronyd chronyd("SOCK {dir}/verevo.sock " + options);
    ASSERT_TRUE(chronyd.WaitUntilServing(10)) << chronyd.Log();
    const auto sink = OpenSink(WithDirectory("sock:{dir}/verevo.sock", chronyd.Directory()));
    ASSERT_NE(sink, nullptr) << chronyd.Log();
    auto source = [&](size_t field) {
        const auto row = chronyd.Row("sources", refid);
        return row && row->size() > field ? (*row)[field] : std::string();
    };
    constexpr size_t kState = 1, kReach = 5;
    for (int call = 1; call <= kSamplesToSelect; ++call) {
        SCOPED_TRACE("call " + std::to_string(call));
        if (call > 1) {
            ASSERT_TRUE(WaitUntil([&] { return source(kReach) == "0"; }, 10, kChronycInterval));
        }
        sink->Deliver(testing_support::RealtimePlus(0), 0.250, platform::posix::kLeapNone);
        ASSERT_TRUE(WaitUntil([&] { return SampleCount(chronyd, refid) == call; }, 5, kChronycInterval))
            << chronyd.Log();
        if (call < kSamplesToSelect) {
            EXPECT_NE(source(kState), "*");
        }
    }
    EXPECT_TRUE(WaitUntil([&] { return source(kState) == "*"; }, 5, kChronycInterval)) << chronyd.Log();
}

}  // namespace

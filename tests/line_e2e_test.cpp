// Whole calls of the real program against the emulator over a poor or uneven
// line, and in the European telephone time code through the seasons: the
// clock set from agreeing markers is never a wrong second, and the estimate
// of the markers puts it within milliseconds of the emulator's UTC.
#include <gtest/gtest.h>

#include <chrono>
#include <cmath>
#include <optional>

#include "file_text.h"
#include "process.h"
#include "rig.h"

namespace {

using testing_support::Count;
using testing_support::Process;
using testing_support::Rig;

struct LineCase {
    const char* name;
    std::vector<std::string> modem;
    double most_error;  // seconds either way
};

class PoorLines : public ::testing::TestWithParam<LineCase> {};

// Bit errors flip digits of lines that pass every check of a single line; jitter moves single markers.
// Neither may reach the clock: it is set from agreeing markers, to the right second, by their estimate.
TEST_P(PoorLines, NeverSetAWrongSecond) {
    const LineCase& c = GetParam();
    Rig rig;
    std::vector<std::string> modem{"--utc", "2026-12-31 23:59:40"};
    modem.insert(modem.end(), c.modem.begin(), c.modem.end());
    ASSERT_TRUE(rig.StartModem(modem));
    Process run({VEREVO_BINARY}, rig.Environment("UTC0", "12-31-2026 23:50:00"));
    ASSERT_EQ(run.Wait(70), 0) << run.Output();
    const std::optional<double> error = rig.SetError();
    ASSERT_TRUE(error) << run.Output() << rig.Trace();
    EXPECT_LT(std::fabs(*error), c.most_error) << rig.Trace();
    EXPECT_NE(run.Output().find("from 8 agreeing markers."), std::string::npos) << run.Output();
}

const LineCase kLineCases[] = {
    // One bit in a thousand flipped, as on a noisy line without error correction; across the year's end.
    {"UsnoBitErrors", {"--bit-errors", "1e-3", "--seed", "7"}, 0.005},
    {"ActsBitErrors", {"--service", "acts", "--bit-errors", "1e-3", "--seed", "7"}, 0.005},
    {"EuropeBitErrors", {"--service", "europe", "--bit-errors", "1e-3", "--seed", "7"}, 0.005},
    // Markers 2 ms apart from their seconds on average, one in ten 10 ms.
    {"UsnoJitter", {"--jitter", "2", "--seed", "3"}, 0.005},
    {"ActsJitter", {"--service", "acts", "--jitter", "2", "--seed", "3"}, 0.005},
    {"EuropeJitterAndBitErrors", {"--service", "europe", "--jitter", "2", "--bit-errors", "1e-3", "--seed", "3"},
     0.005},
};

INSTANTIATE_TEST_SUITE_P(Table, PoorLines, ::testing::ValuesIn(kLineCases),
                         [](const auto& param_info) { return std::string(param_info.param.name); });

struct SeasonCase {
    const char* name;
    const char* utc;    // where the emulator starts
    const char* local;  // a piece of the European lines the call must have seen
};

class EuropeSeasons : public ::testing::TestWithParam<SeasonCase> {};

// The clock gets UTC, never the local legal time the lines lead with, in either season and across the
// changes between them.
TEST_P(EuropeSeasons, TheClockGetsUtc) {
    const SeasonCase& c = GetParam();
    Rig rig;
    ASSERT_TRUE(rig.StartModem({"--service", "europe", "--utc", c.utc}));
    // A zone without a digit, so that the program keeps no daylight-saving hour of its own in any season.
    Process run({VEREVO_BINARY}, rig.Environment("UTC", "12-01-2026 12:00:00"));
    ASSERT_EQ(run.Wait(60), 0) << run.Output();
    const std::optional<double> error = rig.SetError();
    ASSERT_TRUE(error) << run.Output();
    EXPECT_LT(std::fabs(*error), 0.005) << rig.Trace();
    EXPECT_NE(rig.ModemLog().find(c.local), std::string::npos) << rig.ModemLog();
}

const SeasonCase kSeasonCases[] = {
    {"Winter", "2026-01-15 10:00:00", "11:00:0"},
    {"Summer", "2026-07-15 10:00:00", "12:00:0"},
    // 01:00 UTC on the last Sunday of March: 02:00 MEZ becomes 03:00 MESZ.
    {"IntoSummerTime", "2026-03-29 00:59:55", "03:00:0"},
    // 01:00 UTC on the last Sunday of October: the hour from 02:00 is counted twice, A then B.
    {"OutOfSummerTime", "2026-10-25 00:59:55", "02B00:0"},
};

INSTANTIATE_TEST_SUITE_P(Table, EuropeSeasons, ::testing::ValuesIn(kSeasonCases),
                         [](const auto& param_info) { return std::string(param_info.param.name); });

// With one sample the call sets the clock at the first marker of a chain of three agreeing lines.
TEST(OneSample, SetsAtTheThirdAgreeingMarker) {
    Rig rig;
    ASSERT_TRUE(rig.StartModem());
    auto environment = rig.Environment("UTC0", "12-23-2026 11:58:30");
    environment["VEREVO_SAMPLES"] = "1";
    Process run({VEREVO_BINARY}, environment);
    ASSERT_EQ(run.Wait(60), 0) << run.Output();
    const std::string trace = rig.Trace();
    EXPECT_EQ(Count(trace, " UTC offset "), 1) << trace;
    EXPECT_NE(trace.find("estimate offset "), std::string::npos) << trace;
    EXPECT_NE(run.Output().find("from 1 agreeing marker."), std::string::npos) << run.Output();
    const std::optional<double> error = rig.SetError();
    ASSERT_TRUE(error);
    EXPECT_LT(std::fabs(*error), 0.005) << trace;
}

}  // namespace

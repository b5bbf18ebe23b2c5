// Whole calls of the real program through the emulator's modulated line,
// two V.22 modems of libspandsp with a 20 ms circuit between them: a clean
// call sets the clock by the loop-back within a couple of milliseconds, a
// call at 4 dB of signal over noise still sets it to the right second, and a
// far end that hangs up mid-call is NO CARRIER for the program. Skipped
// where the emulator was built without the library; there, the emulator
// refuses --line v22 and names it.
#include <gtest/gtest.h>

#include <cmath>
#include <optional>
#include <regex>
#include <string>
#include <vector>

#include "clock_steps.h"
#include "process.h"
#include "rig.h"

namespace {

using testing_support::Process;
using testing_support::Rig;

bool EmulatorHasV22Line() {
    Process version({MODEM_BINARY, "--version"}, {});
    version.Wait(10);
    return version.Output().find("v22 (libspandsp)") != std::string::npos;
}

#define SKIP_WITHOUT_V22()                                                                           \
    if (!EmulatorHasV22Line()) GTEST_SKIP() << "verevo-modem was built without libspandsp: no --line v22"

// The modulated line at a 20 ms line delay, from the emulator's UTC of utc, and more.
std::vector<std::string> Modulated(const char* utc, std::vector<std::string> more) {
    std::vector<std::string> options{"--line", "v22", "--line-delay", "20", "--utc", utc};
    options.insert(options.end(), more.begin(), more.end());
    return options;
}

struct LineCase {
    const char* name;
    std::vector<std::string> modem;
    double most_error;  // seconds either way
};

class ModulatedCalls : public ::testing::TestWithParam<LineCase> {};

TEST_P(ModulatedCalls, SetTheClockToTheRightSecond) {
    SKIP_WITHOUT_V22();
    const LineCase& c = GetParam();
    Rig rig;
    ASSERT_TRUE(rig.StartModem(Modulated("2026-12-31 23:59:30", c.modem)));
    Process run({VEREVO_BINARY}, rig.Environment("UTC0", "12-31-2026 23:50:00"));
    ASSERT_EQ(run.Wait(70), 0) << run.Output();
    const std::optional<double> error = rig.SetError();
    ASSERT_TRUE(error) << run.Output() << rig.ModemLog();
    EXPECT_LT(std::fabs(*error), c.most_error) << rig.Trace();
    EXPECT_NE(run.Output().find("from 8 agreeing markers."), std::string::npos) << run.Output();
    // The pair's figures for the call: the service's text, and the program's echo back to the service.
    const std::string log = rig.ModemLog();
    EXPECT_TRUE(std::regex_search(log, std::regex("v22 to computer: \\d+ characters unchanged, latency median")))
        << log;
    EXPECT_TRUE(std::regex_search(log, std::regex("v22 to service: \\d+ characters unchanged"))) << log;
}

const LineCase kLineCases[] = {
    // Clean: every character through, and the loop-back takes out the line and the pair.
    {"ActsClean", {"--service", "acts"}, 0.002},
    // At 4 dB a character in a thousand or so is changed or lost; agreeing markers keep the clock right.
    {"EuropeAtFourDecibels", {"--service", "europe", "--snr", "4", "--seed", "11"}, 0.005},
};

INSTANTIATE_TEST_SUITE_P(Table, ModulatedCalls, ::testing::ValuesIn(kLineCases),
                         [](const auto& param_info) { return std::string(param_info.param.name); });

TEST(ModulatedLineDrop, TheFarEndHangingUpMidCallIsNoCarrier) {
    SKIP_WITHOUT_V22();
    Rig rig;
    ASSERT_TRUE(rig.StartModem(Modulated("2026-12-23 17:05:00", {"--scenario", "drop"})));
    Process run({VEREVO_BINARY}, rig.Environment("UTC0", "12-23-2026 17:00:00"));
    ASSERT_EQ(run.Wait(60), 0) << run.Output();
    EXPECT_TRUE(std::regex_search(run.Output(), std::regex("\nNO CARRIER\r\n+Call duration: [0-9.]+ seconds\\.\n")))
        << run.Output();
    EXPECT_TRUE(testing_support::ClockSteps(rig.Trace()).empty()) << rig.Trace();
    const std::string log = rig.ModemLog();
    EXPECT_NE(log.find("v22 calling modem lost the carrier"), std::string::npos) << log;
}

TEST(ModulatedLineMissing, TheEmulatorRefusesItAndNamesTheLibrary) {
    if (EmulatorHasV22Line()) GTEST_SKIP() << "verevo-modem was built with libspandsp: --line v22 is there";
    Rig rig;
    Process modem({MODEM_BINARY, "--link", rig.Link(), "--line", "v22"}, {});
    EXPECT_EQ(modem.Wait(10), 2);
    EXPECT_NE(modem.Output().find("--line v22 needs libspandsp"), std::string::npos) << modem.Output();
}

}  // namespace

// The real program with VEREVO_WHEN=unsynchronised, the kernel's clock status
// replaced by the fake_clock_status library: a clock the kernel counts
// synchronised within the bound gets no call, and nothing is opened.
#include <gtest/gtest.h>

#include <filesystem>
#include <string>

#include "process.h"
#include "result_lines.h"
#include "rig.h"

namespace {

using testing_support::Process;
using testing_support::Rig;
using testing_support::WithoutResults;

struct Status {
    const char* name;
    const char* maxerror;  // FAKE_CLOCK_MAXERROR, microseconds; nullptr: unsynchronised
    bool calls;
    bool time_error = false;  // the kernel's state TIME_ERROR without STA_UNSYNC
};

class BackupMode : public ::testing::TestWithParam<Status> {};

TEST_P(BackupMode, CallsOnlyWhenTheKernelSaysTheClockIsNotKept) {
    const Status& c = GetParam();
    Rig rig;
    ASSERT_TRUE(rig.StartModem({"--scenario", "busy"}));
    auto env = rig.Environment();
    env["VEREVO_WHEN"] = "unsynchronised";
    env["LD_PRELOAD"] = FAKE_CLOCK_STATUS_LIBRARY;
    env["ASAN_OPTIONS"] = "verify_asan_link_order=0";
    if (c.maxerror != nullptr) env["FAKE_CLOCK_MAXERROR"] = c.maxerror;
    if (c.time_error) env["FAKE_CLOCK_TIME_ERROR"] = "1";
    Process run({VEREVO_BINARY, "--fail-exit"}, env);
    if (c.calls) {
        EXPECT_EQ(run.Wait(30), 10) << run.Output();
        return;
    }
    EXPECT_EQ(run.Wait(10), 0);
    EXPECT_TRUE(
        WithoutResults(run.Output()).ends_with("in effect.\n\nThe clock is synchronised (maximum error 0.012000 seconds): no call.\n"))
        << run.Output();
    rig.StopModem();
    EXPECT_EQ(rig.ModemLog().find("\n< "), std::string::npos) << rig.ModemLog();
    EXPECT_TRUE(std::filesystem::is_empty(rig.LockDirectory()));
}

INSTANTIATE_TEST_SUITE_P(Table, BackupMode,
                         ::testing::Values(Status{"Synchronised", "12000", false},
                                           Status{"Unsynchronised", nullptr, true},
                                           Status{"AtTheBound", "5000000", true},
                                           Status{"NegativeMaximumError", "-16000000", true},
                                           Status{"TimeErrorWithoutUnsync", "12000", true, true}),
                         [](const auto& param_info) { return std::string(param_info.param.name); });

}  // namespace

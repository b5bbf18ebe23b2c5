// The real program with a list of numbers, against two emulators that take
// the port one after the other: the first busy, the second answering.
#include <gtest/gtest.h>

#include <string>

#include "file_text.h"
#include "process.h"
#include "rig.h"

namespace {

using testing_support::Count;
using testing_support::Process;
using testing_support::Rig;

TEST(NumbersInTurn, TheFirstBusyThenThePauseThenTheSecondSetsTheClock) {
    Rig rig;
    ASSERT_TRUE(rig.StartModem({"--scenario", "busy"}));
    auto env = rig.Environment();
    env["VEREVO_DIAL"] = "1-303-494-4774|1-808-335-4721";
    env["VEREVO_SAMPLES"] = "1";
    Process run({VEREVO_BINARY, "--fail-exit"}, env);
    ASSERT_TRUE(run.WaitForOutput("Call duration: ", 30)) << run.Output();
    // The busy one ends as the port closes; the answering one takes the port's place within the pause.
    ASSERT_EQ(rig.Modem().Wait(10), 0);
    const std::string busy = rig.ModemLog();
    EXPECT_NE(busy.find("< ATDT1-303-494-4774\\r"), std::string::npos) << busy;
    EXPECT_NE(busy.find("< ATH\\r", busy.find("< +++")), std::string::npos) << busy;
    ASSERT_TRUE(rig.StartModem());
    ASSERT_EQ(run.Wait(60), 0) << run.Output();
    const std::string output = run.Output();
    const size_t first = output.find("Dialing 1-303-494-4774, please wait...");
    const size_t result = output.find("\nBUSY\r\n");
    const size_t second = output.find("Dialing 1-808-335-4721, please wait...");
    ASSERT_NE(second, std::string::npos) << output;
    EXPECT_LT(first, result);
    EXPECT_LT(result, second);
    EXPECT_NE(output.find("The clock was stepped by", second), std::string::npos) << output;
    EXPECT_EQ(Count(output, "\nCall duration: "), 2) << output;
    ASSERT_EQ(rig.Modem().Wait(10), 0);
    EXPECT_NE(rig.ModemLog().find("< ATDT1-808-335-4721\\r"), std::string::npos) << rig.ModemLog();
    EXPECT_NE(rig.Trace().find("call 1 of 2 to 1-303-494-4774 ended: busy; the next number follows"),
              std::string::npos)
        << rig.Trace();
}

}  // namespace

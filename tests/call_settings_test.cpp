// The user's settings of the call (VEREVO_DIAL, VEREVO_WHEN, VEREVO_MAXERROR,
// VEREVO_DELAY, VEREVO_SAMPLES): the values each refuses, on the simulated
// machine.
#include <gtest/gtest.h>

#include "call_with.h"

namespace {

using namespace testing_support;

struct RefusedCase {
    const char* name;
    const char* variable;
    std::string value;
};

class RefusedValues : public ::testing::TestWithParam<RefusedCase> {};

// Refused before the port is opened, with the variable named in the trace.
TEST_P(RefusedValues, AreSomethingWentWrongWithTheirCause) {
    const RefusedCase& c = GetParam();
    const RunResult run = CallWith(c.variable, c.value, "49002 015 170506 UTC", "49002 015 170507 UTC");
    EXPECT_TRUE(run.console.ends_with("in effect.\n\nSomething went wrong!\n")) << run.console;
    EXPECT_EQ(sim::SerialOpenCount(), 0);
    EXPECT_TRUE(sim::ClockSettings().empty());
    ASSERT_FALSE(sim::TraceLines().empty());
    EXPECT_NE(sim::TraceLines().back().find(c.variable), std::string::npos) << sim::TraceLines().back();
    EXPECT_EQ(sim::TraceLines().back().find('\r'), std::string::npos);
}

const RefusedCase kRefusedCases[] = {
    {"DialWithACarriageReturn", "VEREVO_DIAL", "1-303-494-4774\rATH"},
    {"DialWithASemicolon", "VEREVO_DIAL", "1-303-494-4774;"},
    {"DialWithACommand", "VEREVO_DIAL", "1-303 S0=1"},
    {"DialWithAHookFlash", "VEREVO_DIAL", "!1-303-494-4774"},
    {"DialWithoutADigit", "VEREVO_DIAL", "W,,"},
    {"DialTooLong", "VEREVO_DIAL", "1-303-494-4774-1-303-494-4774-1-303-494-4"},
    {"DialFiveNumbers", "VEREVO_DIAL", "1|2|3|4|5"},
    {"DialAnEmptyNumber", "VEREVO_DIAL", "1-303-494-4774||1-808-335-4721"},
    {"DialEndingInABar", "VEREVO_DIAL", "1-303-494-4774|"},
    {"DialABadSecondNumber", "VEREVO_DIAL", "1-303-494-4774|1-808-335-4721;"},
    {"WhenSometimes", "VEREVO_WHEN", "sometimes"},
    {"WhenCapitalised", "VEREVO_WHEN", "Unsynchronised"},
    {"MaxErrorZero", "VEREVO_MAXERROR", "0"},
    {"MaxErrorNegative", "VEREVO_MAXERROR", "-1"},
    {"MaxErrorPastTheKernelsLimit", "VEREVO_MAXERROR", "16.5"},
    {"MaxErrorWithAUnit", "VEREVO_MAXERROR", "5s"},
    {"MaxErrorWithAnExponent", "VEREVO_MAXERROR", "5e0"},
    {"DelayInMilliseconds", "VEREVO_DELAY", "45"},
    {"DelayWithAUnit", "VEREVO_DELAY", "0.045s"},
    {"DelayWithAnExponent", "VEREVO_DELAY", "4.5e-2"},
    {"DelayWithACommaForThePoint", "VEREVO_DELAY", "0,045"},
    {"DelayOfASignAlone", "VEREVO_DELAY", "-"},
    {"DelayWithTwoPoints", "VEREVO_DELAY", "0.0.4"},
    {"DelayWithABlank", "VEREVO_DELAY", " 0.045"},
    {"NoSamples", "VEREVO_SAMPLES", "0"},
    {"AHundredSamples", "VEREVO_SAMPLES", "100"},
    {"SamplesWithASign", "VEREVO_SAMPLES", "+8"},
    {"SamplesWithABlank", "VEREVO_SAMPLES", "8 "},
};

INSTANTIATE_TEST_SUITE_P(Table, RefusedValues, ::testing::ValuesIn(kRefusedCases),
                         [](const auto& param_info) { return std::string(param_info.param.name); });

}  // namespace

// The platform's number rules: numbers as the design prints and reads them,
// and arithmetic that refuses to overflow.
#include <gtest/gtest.h>

#include <cstdint>

#include "platform.h"

namespace {

TEST(NumberText, PrintForm) {
    struct Case {
        float value;
        const char* text;
    };
    const Case cases[] = {
        {0.0f, " 0 "},        {-0.0f, " 0 "},           {1.0f, " 1 "},           {-1.0f, "-1 "},
        {0.5f, " .5 "},       {-0.25f, "-.25 "},        {8.1f, " 8.1 "},         {23.41f, " 23.41 "},
        {123.456f, " 123.456 "}, {100.0f, " 100 "},      {1234567.0f, " 1234567 "},
        {1.0f / 3, " .3333333 "}, {2.0f / 3, " .6666667 "}, {0.01f, " .01 "},    {0.001234f, " .001234 "},
        // Beyond what seven digits show in fixed point: a mantissa and an exponent.
        {12345678.0f, " 1.234568E+07 "}, {1e7f, " 1E+07 "}, {1.0f / 30, " 3.333334E-02 "},
        {1e-10f, " 1E-10 "},  {-2.5e20f, "-2.5E+20 "},
    };
    for (const Case& c : cases) EXPECT_EQ(platform::NumberText(c.value), c.text) << c.value;
}

TEST(NumberValue, ReadsTheNumberAtTheStart) {
    struct Case {
        const char* text;
        double value;
    };
    const Case cases[] = {
        {"  12", 12},   {"\t-5x", -5}, {"\n+3", 3},    {"1500ms", 1500}, {"abc", 0}, {"", 0},
        {"1.5", 1.5},   {".5", 0.5},   {"1E3", 1000},  {"1E", 1},        {"1e+2x", 100},
        {"- 5", 0},     {"1 2", 1},    {"02", 2},      {"1.2.3", 1.2},
    };
    for (const Case& c : cases) EXPECT_DOUBLE_EQ(platform::NumberValue(c.text), c.value) << c.text;
}

TEST(CheckedArithmetic, RoundsHalvesToEvenAndRefusesOverflow) {
    EXPECT_EQ(platform::RoundToInt16(2.5), 2);
    EXPECT_EQ(platform::RoundToInt16(3.5), 4);
    EXPECT_EQ(platform::RoundToInt16(-2.5), -2);
    EXPECT_EQ(platform::RoundToInt16(32767.4), 32767);
    EXPECT_EQ(platform::RoundToInt16(-32768.4), -32768);
    EXPECT_THROW(platform::RoundToInt16(32767.5), platform::Fault);
    EXPECT_THROW(platform::RoundToInt32(3e9), platform::Fault);
    EXPECT_EQ(platform::Add16(32766, 1), 32767);
    EXPECT_THROW(platform::Add16(32767, 1), platform::Fault);
    EXPECT_THROW(platform::Add32(INT32_MIN, -1), platform::Fault);
}

}  // namespace

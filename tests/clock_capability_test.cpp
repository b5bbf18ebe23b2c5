// The test programs and everything they start are without CAP_SYS_TIME, so
// that no test can move the clock of the machine it runs on.
#include <gtest/gtest.h>

#include <cstdlib>
#include <string>

#include "file_text.h"
#include "process.h"

namespace {

constexpr int kCapSysTime = 25;

// Whether the hexadecimal capability set of text's line that begins with field holds CAP_SYS_TIME.
bool HoldsClockCapability(const std::string& status, const std::string& field) {
    const size_t at = status.find(field + ":");
    if (at == std::string::npos) return true;
    const unsigned long long set = std::strtoull(status.c_str() + at + field.size() + 1, nullptr, 16);
    return (set >> kCapSysTime & 1) != 0;
}

TEST(ClockCapability, IsNeitherThisProgramsNorAStartedProcesss) {
    const std::string own = testing_support::ReadFile("/proc/self/status");
    EXPECT_FALSE(HoldsClockCapability(own, "CapEff")) << own;
    EXPECT_FALSE(HoldsClockCapability(own, "CapPrm")) << own;

    testing_support::Process child({"/bin/cat", "/proc/self/status"}, {});
    ASSERT_EQ(child.Wait(10), 0);
    for (const char* field : {"CapEff", "CapPrm", "CapBnd"}) {
        EXPECT_FALSE(HoldsClockCapability(child.Output(), field)) << field << "\n" << child.Output();
    }
}

}  // namespace

// Whether a call is needed at all (VEREVO_WHEN, VEREVO_MAXERROR), on the
// simulated machine.
#include <gtest/gtest.h>

#include <optional>
#include <ostream>

#include "simulated_run.h"

namespace {

using namespace testing_support;

struct WhenCase {
    const char* name;
    const char* when;      // VEREVO_WHEN; nullptr: not set
    const char* maxerror;  // VEREVO_MAXERROR; nullptr: not set
    std::optional<double> kernel;  // the kernel's maximum error, seconds; nothing: unsynchronised
    const char* no_call;   // the line of a run that makes no call; nullptr: it calls
};

void PrintTo(const WhenCase& c, std::ostream* out) { *out << c.name; }

class WhenToCall : public ::testing::TestWithParam<WhenCase> {};

// A run that needs no call says so and ends with 0, --fail-exit or not, before anything is opened (it would
// not find KX.CNF); one that needs a call makes it (here a busy one).
TEST_P(WhenToCall, CallsOnlyWhenTheKernelCountsTheClockUnsynchronisedBeyondTheBound) {
    const WhenCase& c = GetParam();
    sim::Reset("01-15-1993", "12:00:00");
    Configure();
    if (c.when != nullptr) sim::SetEnvironment("VEREVO_WHEN", c.when);
    if (c.maxerror != nullptr) sim::SetEnvironment("VEREVO_MAXERROR", c.maxerror);
    sim::SetClockMaximumError(c.kernel);
    if (c.no_call != nullptr) {
        sim::SetEnvironment("KXPATH", "C:\\NOWHERE");
        EXPECT_EQ(sequence::Main(true), 0);
        EXPECT_TRUE(sim::Console().ends_with(std::string("in effect.\n\n") + c.no_call + "\n")) << sim::Console();
        EXPECT_EQ(sim::SerialOpenCount(), 0);
        return;
    }
    ModemAnswersOk();
    sim::PeerReply("ATDT", "\r\nBUSY\r\n");
    sim::PeerReply("ATH\r", "OK\r\n");
    EXPECT_EQ(sequence::Main(true), 10) << sim::Console();
}

const WhenCase kWhenCases[] = {
    {"AlwaysByDefault", nullptr, nullptr, 0.001, nullptr},
    {"AlwaysGiven", "always", nullptr, 0.001, nullptr},
    {"Unsynchronised", "unsynchronised", nullptr, std::nullopt, nullptr},
    {"SynchronisedWellWithin", "unsynchronised", nullptr, 0.012,
     "The clock is synchronised (maximum error 0.012000 seconds): no call."},
    // A microsecond under the bound never reads as the bound.
    {"JustUnderTheBound", "unsynchronised", nullptr, 4.999999,
     "The clock is synchronised (maximum error 4.999999 seconds): no call."},
    {"AtTheBound", "unsynchronised", nullptr, 5.0, nullptr},
    {"PastABoundOfItsOwn", "unsynchronised", "0.5", 0.6, nullptr},
    {"WithinABoundOfItsOwn", "unsynchronised", "16", 15.0,
     "The clock is synchronised (maximum error 15.000000 seconds): no call."},
    // The kernel never keeps a maximum error below 0: such a value tells nothing of the clock.
    {"Negative", "unsynchronised", nullptr, -16.0, nullptr},
};

INSTANTIATE_TEST_SUITE_P(Table, WhenToCall, ::testing::ValuesIn(kWhenCases),
                         [](const auto& param_info) { return std::string(param_info.param.name); });


}  // namespace

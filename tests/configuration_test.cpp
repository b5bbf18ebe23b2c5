// The configuration lookup through KXPATH and KX.CNF.
#include <gtest/gtest.h>

#include "simulated_run.h"

namespace {

using namespace testing_support;

struct ConfigCase {
    const char* name;
    const char* contents;
    const char* port_line;
    const char* modem_init;
    float pause;
    bool faults;
};

class ConfigurationFiles : public ::testing::TestWithParam<ConfigCase> {};

TEST_P(ConfigurationFiles, GiveTheirItemsOrAFault) {
    const ConfigCase& c = GetParam();
    sim::Reset();
    sim::SetEnvironment("KXPATH", "c:\\kx");
    sim::AddFile("C:\\KX\\KX.CNF", c.contents);
    sequence::State = sequence::RunState{};
    if (c.faults) {
        EXPECT_THROW(sequence::ConfigurationLookup(), platform::Fault);
        return;
    }
    sequence::ConfigurationLookup();
    EXPECT_EQ(sequence::State.PortLine, c.port_line);
    EXPECT_EQ(sequence::State.ModemInit, c.modem_init);
    EXPECT_FLOAT_EQ(sequence::State.PauseLength, c.pause);
}

const ConfigCase kConfigCases[] = {
    {"InitThenPause", "COM2\r\nMI ATZ\r\nTL 500\r\n", "COM2", "ATZ", 0.5f, false},
    {"PauseEndsTheReading", "COM2\r\nTL 500\r\nMI ATZ\r\n", "COM2", "", 0.5f, false},
    {"TrailingBlanksAndEquals", "COM2   \r\nMI=ATZ\r\n", "COM2", "ATZ", 0.0f, false},
    {"KeysAreCaseSensitive", "COM1\r\nmi ATZ\r\ntl 500\r\n", "COM1", "", 0.0f, false},
    {"NumberStopsAtUnits", "COM2\r\nTL=1500ms\r\n", "COM2", "", 1.5f, false},
    {"NoNumberIsZero", "COM2\r\nTL=abc\r\n", "COM2", "", 0.0f, false},
    {"ItemsOnThePortLine", "COM2,MI=ATZ\r\nTL 500\r\n", "COM2", "ATZ", 0.5f, false},
    {"CommaEndsAnItem", "COM1\r\nMI=ATZ,S0=0\r\nTL 1\r\n", "COM1", "ATZ", 0.001f, false},
    {"QuotesKeepCommas", "COM1\r\n\"MI=ATZ,S0=0\"\r\nTL 1\r\n", "COM1", "ATZ,S0=0", 0.001f, false},
    {"LastInitWins", "COM1\r\nMI A\r\nMI B\r\nTL 2\r\n", "COM1", "B", 0.002f, false},
    {"SeparatorOnlyIsEmpty", "COM1\r\nMI=\r\n", "COM1", "", 0.0f, false},
    {"AnySeparator", "COM1\r\nMIATZ\r\n", "COM1", "TZ", 0.0f, false},
    {"LineFeedEndsLinesToo", "COM2\nMI ATZ|\nTL 250\n", "COM2", "ATZ|", 0.25f, false},
    {"TabsLeadingAreDropped", "COM1\r\n\t MI ATZ\r\n", "COM1", "ATZ", 0.0f, false},
    {"NothingAfterCtrlZ", "COM1\r\nMI ATZ\r\n\x1aTL 500\r\n", "COM1", "ATZ", 0.0f, false},
    {"KeyAloneFaults", "COM1\r\nMI\r\nTL 500\r\n", "", "", 0.0f, true},
    {"PauseKeyAloneFaults", "COM1\r\nTL\r\n", "", "", 0.0f, true},
    {"OnlyThePortLineFaults", "COM1\r\n", "", "", 0.0f, true},
    {"EmptyFileFaults", "", "", "", 0.0f, true},
    {"CtrlZAfterPortLineFaults", "COM1\r\n\x1a" "MI ATZ\r\n", "", "", 0.0f, true},
};

INSTANTIATE_TEST_SUITE_P(Table, ConfigurationFiles, ::testing::ValuesIn(kConfigCases),
                         [](const auto& param_info) { return std::string(param_info.param.name); });

TEST(Configuration, PathIsUpperCaseKxpathBackslashKxCnf) {
    sim::Reset();
    sim::SetEnvironment("KXPATH", "c:\\kx\\");
    // A trailing backslash doubles; the lookup asks for exactly that name.
    sim::AddFile("C:\\KX\\\\KX.CNF", "COM1\r\nTL 1\r\n");
    sequence::State = sequence::RunState{};
    sequence::ConfigurationLookup();
    EXPECT_EQ(sequence::State.PortLine, "COM1");
}

TEST(Configuration, KxpathNotSetEndsWithStatusOne) {
    for (bool set_empty : {false, true}) {
        sim::Reset();
        sim::SetEnvironment("TZ", "EST5EDT");
        if (set_empty) sim::SetEnvironment("KXPATH", "");
        const RunResult run = RunProgram();
        EXPECT_EQ(run.status, 1);
        EXPECT_EQ(AfterReport(run.console), "KXPATH environment var not set\n");
        EXPECT_EQ(sim::SerialOpenCount(), 0);
    }
}

}  // namespace

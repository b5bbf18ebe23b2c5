// The configuration lookup through KXPATH and KX.CNF.
#include <gtest/gtest.h>

#include <fstream>
#include <sstream>

#include "configuration.h"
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
    sequence::Settings settings;
    if (c.faults) {
        EXPECT_THROW(sequence::ConfigurationLookup(settings), platform::Fault);
        return;
    }
    sequence::ConfigurationLookup(settings);
    EXPECT_EQ(settings.PortLine, c.port_line);
    EXPECT_EQ(settings.ModemInit, c.modem_init);
    EXPECT_FLOAT_EQ(settings.PauseLength, c.pause);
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

TEST(Configuration, PathIsKxpathBackslashKxCnf) {
    sim::Reset();
    sim::SetEnvironment("KXPATH", "c:\\kx\\");
    // A trailing backslash doubles; the lookup asks for exactly that name.
    sim::AddFile("C:\\KX\\\\KX.CNF", "COM1\r\nTL 1\r\n");
    sequence::Settings settings;
    sequence::ConfigurationLookup(settings);
    EXPECT_EQ(settings.PortLine, "COM1");
}

// The port item names the port by its last character; the line is the program's own, whatever the item says.
TEST(Configuration, PortItemGivesThePortAndTheProgramsLine) {
    const std::pair<const char*, int> kPorts[] = {
        {"COM1", 1}, {"COM2", 2}, {"2", 2}, {"COM12", 2}, {"COM3", 3}, {"COM0", 0}, {"COM", 0}, {"", 0}, {"COM1:9600", 0},
    };
    for (const auto& [item, port] : kPorts) {
        const platform::SerialSettings s = sequence::PortSettingsOf(item);
        EXPECT_EQ(s.port, port) << item;
        EXPECT_EQ(s.speed, 1200) << item;
        EXPECT_EQ(s.parity, platform::Parity::kNone) << item;
        EXPECT_EQ(s.data_bits, 8) << item;
        EXPECT_EQ(s.stop_bits, 1) << item;
        EXPECT_EQ(s.receive_buffer, 128) << item;
        EXPECT_EQ(s.transmit_buffer, 128) << item;
        EXPECT_EQ(s.cts_wait_ms, 0) << item;
        EXPECT_EQ(s.dsr_wait_ms, 0) << item;
    }
}

// Only the first 64 KiB of KX.CNF are read, whatever follows: the file reads
// as one that ends there, so items that run past the bound are cut or missing.
TEST(Configuration, OnlyTheFirst64KiBAreRead) {
    constexpr size_t kBound = 64 * 1024;
    const std::string tail = "\r\nTL 500\r\n";
    // The port line, an MI item that pads the items to the bound and beyond it by beyond bytes, then TL.
    const auto items = [&](size_t beyond) {
        const std::string head = "COM1\r\nMI ";
        return head + std::string(kBound + beyond - head.size() - tail.size(), 'A') + tail;
    };
    struct Case {
        const char* name;
        std::string items;
        float pause;  // negative: the fault of a file that ends too early
    };
    const Case cases[] = {
        {"AllWithin", items(0), 0.5f},
        {"TheLastItemCutShort", items(3), 0.05f},  // "TL 50" is what is read
        {"ThePauseItemBeyond", items(tail.size()), 0.0f},  // as a file without one
        {"OneLineLongerThanTheBound", std::string(kBound + 10, 'C') + tail, -1.0f},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        sim::Reset();
        sim::SetEnvironment("KXPATH", "c:\\kx");
        // Megabytes after the bound change nothing.
        sim::AddFile("C:\\KX\\KX.CNF", c.items + std::string(4 << 20, 'x'));
        sequence::Settings settings;
        if (c.pause < 0) {
            try {
                sequence::ConfigurationLookup(settings);
                ADD_FAILURE() << "no fault";
            } catch (const platform::Fault& fault) {
                EXPECT_STREQ(fault.what(), "Input past end");
                EXPECT_NE(fault.Cause().find("first 65536 bytes"), std::string::npos) << fault.Cause();
            }
            continue;
        }
        sequence::ConfigurationLookup(settings);
        EXPECT_EQ(settings.PortLine, "COM1");
        EXPECT_FLOAT_EQ(settings.PauseLength, c.pause);
    }
}

// The KX.CNF that the package installs in /etc/verevo: its notes are items too, and a comma in one
// would start an item that the lookup reads.
TEST(Configuration, TheShippedFileReadsAsItsNotesSay) {
    std::ifstream file(VEREVO_EXAMPLE_KX_CNF, std::ios::binary);
    ASSERT_TRUE(file) << VEREVO_EXAMPLE_KX_CNF;
    std::ostringstream contents;
    contents << file.rdbuf();
    sim::Reset();
    sim::SetEnvironment("KXPATH", "c:\\kx");
    sim::AddFile("C:\\KX\\KX.CNF", contents.str());
    sequence::Settings settings;
    sequence::ConfigurationLookup(settings);
    EXPECT_EQ(settings.PortLine, "COM1");
    EXPECT_EQ(settings.ModemInit, "AT&FE1V1Q0X4&C1&D2|");
    EXPECT_FLOAT_EQ(settings.PauseLength, 0.5f);
}

// Without KXPATH the configuration that the package installs is the one read (on the simulated machine's
// own /etc, never this machine's); a machine without it still says that KXPATH is not set.
TEST(Configuration, WithoutKxpathTheInstalledOneIsRead) {
    sim::Reset();
    sim::SetEnvironment("TZ", "EST5EDT");
    sim::AddFile(std::string(VEREVO_CONFIG_DIR) + "/KX.CNF", "COM2\r\nMI ATZ|\r\nTL 250\r\n");
    sequence::Settings settings;
    sequence::ConfigurationLookup(settings);
    EXPECT_EQ(settings.PortLine, "COM2");
    EXPECT_EQ(settings.ModemInit, "ATZ|");
    EXPECT_FLOAT_EQ(settings.PauseLength, 0.25f);
}

// A VEREVO_ variable the program does not read is said, once, by name: the settings the services set are
// the program's own and are not.
TEST(Configuration, AMisspeltSettingIsSaidAndTheServicesOwnAreNot) {
    sim::Reset();
    Configure();
    sim::SetEnvironment("VEREVO_COMM1", "/dev/ttyUSB0");
    sim::SetEnvironment("VEREVO_STATE", "/var/lib/verevo");
    sim::SetEnvironment("VEREVO_WHEN", "always");
    sim::SetEnvironment("VEREVO_CLOCK", "virtual");
    RunProgram();
    EXPECT_TRUE(sim::ErrorOutput().starts_with(
        "verevo: VEREVO_COMM1 is not a setting of this program (misspelt?); it is ignored\n"))
        << sim::ErrorOutput();
    EXPECT_EQ(sim::ErrorOutput().find("not a setting", sim::ErrorOutput().find('\n')), std::string::npos)
        << sim::ErrorOutput();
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

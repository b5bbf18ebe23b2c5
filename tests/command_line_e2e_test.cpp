// The real program's command line: --help and --version answer, anything
// else is refused with status 2, and in every case nothing is opened: the
// emulator waiting on the port sees nothing, no trace and no lock is written.
// --check takes the port and its lock, and lets both go without dialling.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <regex>
#include <sstream>

#include "file_text.h"
#include "process.h"
#include "rig.h"

namespace {

using testing_support::Process;
using testing_support::Rig;

struct Arguments {
    const char* name;
    std::vector<std::string> arguments;
    int status;
    const char* output;  // a pattern for the whole standard output
    const char* error;   // a pattern for the whole standard error
};

class CommandLine : public ::testing::TestWithParam<Arguments> {};

TEST_P(CommandLine, AnswersOrRefusesWithoutOpeningAnything) {
    const Arguments& c = GetParam();
    Rig rig;
    ASSERT_TRUE(rig.StartModem());
    const std::string error_file = rig.Directory() + "/stderr";
    // Standard error apart from standard output, through a shell that redirects it.
    std::vector<std::string> argv{"/bin/sh", "-c", "error=$1; shift; exec \"$@\" 2>\"$error\"", "sh", error_file,
                                  VEREVO_BINARY};
    argv.insert(argv.end(), c.arguments.begin(), c.arguments.end());
    Process run(argv, rig.Environment());
    EXPECT_EQ(run.Wait(10), c.status);
    EXPECT_TRUE(std::regex_match(run.Output(), std::regex(c.output))) << run.Output();
    const std::string error = testing_support::ReadFile(error_file);
    EXPECT_TRUE(std::regex_match(error, std::regex(c.error))) << error;

    rig.StopModem();
    EXPECT_EQ(rig.ModemLog().find("\n< "), std::string::npos) << rig.ModemLog();
    EXPECT_EQ(rig.ModemLog().find("port closed"), std::string::npos) << rig.ModemLog();
    EXPECT_FALSE(std::filesystem::exists(rig.Directory() + "/trace.log"));
    EXPECT_TRUE(std::filesystem::is_empty(rig.LockDirectory()));
}

const char* const kUsage =
    "Usage: verevo \\[--fail-exit\\]\n[^]*USNO[^]*ACTS[^]*European telephone time code[^]*--check[^]*"
    "VEREVO_COM1[^]*VEREVO_CLOCK[^]*VEREVO_LOCK_DIR[^]*man verevo[^]*";

const char* const kVersion = "VE-REVO 1\\.1\nTime services: USNO, NIST ACTS, and the European telephone time code \\(PTB\\)\n";

const Arguments kCases[] = {
    {"Help", {"--help"}, 0, kUsage, ""},
    {"ShortHelp", {"-h"}, 0, kUsage, ""},
    {"HelpWithFailExit", {"--fail-exit", "--help"}, 0, kUsage, ""},
    {"Version", {"--version"}, 0, kVersion, ""},
    {"ShortVersion", {"-V"}, 0, kVersion, ""},
    {"HelpWinsOverVersion", {"--version", "--help"}, 0, kUsage, ""},
    {"VersionWinsOverCheck", {"--check", "--version"}, 0, kVersion, ""},
    {"UnknownOption", {"--bogus"}, 2, "", "verevo: unknown argument '--bogus'[^\n]*\n"},
    {"AnOperand", {"now"}, 2, "", "verevo: unknown argument 'now'[^\n]*\n"},
    {"AnOperandAfterTheEndOfTheOptions", {"--", "--help"}, 2, "", "verevo: unknown argument '--help'[^\n]*\n"},
    {"UnknownAfterHelp", {"--help", "-x"}, 2, "", "verevo: unknown argument '-x'[^\n]*\n"},
    {"AnEmptyArgument", {""}, 2, "", "verevo: unknown argument ''[^\n]*\n"},
};

INSTANTIATE_TEST_SUITE_P(Table, CommandLine, ::testing::ValuesIn(kCases),
                         [](const auto& param_info) { return std::string(param_info.param.name); });

struct ModemCase {
    const char* name;
    std::vector<std::string> modem;  // the emulator's options; it stays, so that the port outlives the check
    int status;
    const char* found;               // the check's last line, after "The modem on " and the port
};

class Check : public ::testing::TestWithParam<ModemCase> {};

TEST_P(Check, TakesThePortAndItsLockAndLetsThemGoWithoutDialling) {
    const ModemCase& c = GetParam();
    Rig rig;
    ASSERT_TRUE(rig.StartModem(c.modem));
    Process run({VEREVO_BINARY, "--check"}, rig.Environment());
    EXPECT_EQ(run.Wait(30), c.status) << run.Output();
    EXPECT_TRUE(run.Output().starts_with("Initializing Modem  ... ATZ   ATE1V1X4   \n")) << run.Output();
    EXPECT_TRUE(run.Output().ends_with("\nThe modem on " + rig.Link() + " " + c.found + "\n")) << run.Output();
    EXPECT_TRUE(std::filesystem::is_empty(rig.LockDirectory()));
    EXPECT_TRUE(rig.PortIsFree());

    rig.StopModem();
    const std::string log = rig.ModemLog();
    EXPECT_NE(log.find("< ATZ"), std::string::npos) << log;
    EXPECT_NE(log.find("port closed"), std::string::npos) << log;
    EXPECT_EQ(log.find("ATD"), std::string::npos) << log;
}

const ModemCase kModems[] = {
    {"Answering", {"--stay"}, 0, "answered OK."},
    // A port that nobody answers: the check's own limit ends it, not the run's minute.
    {"Silent", {"--stay", "--scenario", "silent"}, 14, "did not answer OK within 10 seconds."},
};

INSTANTIATE_TEST_SUITE_P(Modem, Check, ::testing::ValuesIn(kModems),
                         [](const auto& param_info) { return std::string(param_info.param.name); });

}  // namespace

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
#include "result_lines.h"
#include "rig.h"

namespace {

using testing_support::Process;
using testing_support::Rig;
using testing_support::WithoutResults;

struct Ran {
    int status;
    std::string output;
    std::string error;
};

// Runs a command with standard error apart from standard output, through a shell that redirects it
// into a file of the directory.
Ran RunApart(const std::vector<std::string>& command, const std::map<std::string, std::string>& environment,
             const std::string& directory) {
    const std::string error_file = directory + "/stderr";
    std::vector<std::string> argv{"/bin/sh", "-c", "error=$1; shift; exec \"$@\" 2>\"$error\"", "sh", error_file};
    argv.insert(argv.end(), command.begin(), command.end());
    Process run(argv, environment);
    const int status = run.Wait(10);
    return {status, run.Output(), testing_support::ReadFile(error_file)};
}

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
    std::vector<std::string> command{VEREVO_BINARY};
    command.insert(command.end(), c.arguments.begin(), c.arguments.end());
    const Ran ran = RunApart(command, rig.Environment(), rig.Directory());
    EXPECT_EQ(ran.status, c.status);
    EXPECT_TRUE(std::regex_match(ran.output, std::regex(c.output))) << ran.output;
    EXPECT_TRUE(std::regex_match(ran.error, std::regex(c.error))) << ran.error;

    rig.StopModem();
    EXPECT_EQ(rig.ModemLog().find("\n< "), std::string::npos) << rig.ModemLog();
    EXPECT_EQ(rig.ModemLog().find("port closed"), std::string::npos) << rig.ModemLog();
    EXPECT_FALSE(std::filesystem::exists(rig.Directory() + "/trace.log"));
    EXPECT_TRUE(std::filesystem::is_empty(rig.LockDirectory()));
}

const char* const kUsage =
    "Usage: verevo \\[--fail-exit\\] \\[--\\]\n[^]*USNO[^]*ACTS[^]*European telephone time code[^]*--check[^]*"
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

// The emulator's own command line: help and version answer without a --link, anything else is refused.
class EmulatorCommandLine : public ::testing::TestWithParam<Arguments> {};

TEST_P(EmulatorCommandLine, AnswersOrRefuses) {
    const Arguments& c = GetParam();
    Rig rig;
    std::vector<std::string> command{MODEM_BINARY};
    command.insert(command.end(), c.arguments.begin(), c.arguments.end());
    const Ran ran = RunApart(command, {}, rig.Directory());
    EXPECT_EQ(ran.status, c.status);
    EXPECT_TRUE(std::regex_match(ran.output, std::regex(c.output))) << ran.output;
    EXPECT_TRUE(std::regex_match(ran.error, std::regex(c.error))) << ran.error;
}

const char* const kEmulatorHelp = "usage: verevo-modem --link PATH [^]*-h, --help[^]*-V, --version[^]*";
const char* const kEmulatorVersion =
    "verevo-modem \\(VE-REVO\\) 1\\.1\nTime services: USNO, NIST ACTS, and the European telephone time code "
    "\\(PTB\\)\nLines: bytes(, v22 \\(libspandsp\\)| \\(built without libspandsp: no v22\\))\n";

const Arguments kEmulatorCases[] = {
    {"Help", {"--help"}, 0, kEmulatorHelp, ""},
    {"ShortHelp", {"-h"}, 0, kEmulatorHelp, ""},
    {"Version", {"--version"}, 0, kEmulatorVersion, ""},
    {"ShortVersion", {"-V"}, 0, kEmulatorVersion, ""},
    {"Unknown", {"--bogus"}, 2, "", "verevo-modem: unknown option --bogus\nusage: [^]*"},
    {"NoLink", {}, 2, "", "verevo-modem: --link PATH is required\nusage: [^]*"},
    {"UnknownService", {"--link", "modem", "--service", "gps"}, 2, "",
     "verevo-modem: --service takes usno, acts or europe\nusage: [^]*"},
    {"NoiseWithoutTheModulatedLine", {"--link", "modem", "--snr", "3"}, 2, "",
     "verevo-modem: --snr and --band-filter are for --line v22\nusage: [^]*"},
};

INSTANTIATE_TEST_SUITE_P(Table, EmulatorCommandLine, ::testing::ValuesIn(kEmulatorCases),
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
    EXPECT_TRUE(WithoutResults(run.Output()).ends_with("\nThe modem on " + rig.Link() + " " + c.found + "\n")) << run.Output();
    EXPECT_TRUE(std::filesystem::is_empty(rig.LockDirectory()));
    EXPECT_TRUE(rig.PortIsFree());

    rig.StopModem();
    const std::string log = rig.ModemLog();
    // What the modem read, joined: a command may come in more than one read.
    std::string received;
    for (size_t at = log.find(" < "); at != std::string::npos; at = log.find(" < ", at + 3)) {
        received += log.substr(at + 3, log.find('\n', at) - at - 3);
    }
    EXPECT_NE(received.find("ATZ"), std::string::npos) << log;
    EXPECT_NE(log.find("port closed"), std::string::npos) << log;
    EXPECT_EQ(log.find("ATD"), std::string::npos) << log;
}

const ModemCase kModems[] = {
    {"Answering", {"--stay"}, 0, "answered OK."},
    // A port that nobody answers: the check's own limit ends it, not the run's minute.
    {"Silent", {"--stay", "--scenario", "silent"}, 14, "did not answer OK to ATZ|ATE1V1X4| within 10 seconds."},
};

INSTANTIATE_TEST_SUITE_P(Modem, Check, ::testing::ValuesIn(kModems),
                         [](const auto& param_info) { return std::string(param_info.param.name); });

}  // namespace

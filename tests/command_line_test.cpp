// The reading of the program's arguments.
#include <gtest/gtest.h>

#include "command_line.h"

namespace {

using sequence::CommandLine;
using Request = sequence::CommandLine::Request;

// Calls ReadCommandLine directly, with no process started; the arguments stand without the
// program's name, and one loop checks every row.
TEST(CommandLineReading, EachRequestAndTheFailExitFlag) {
    struct Case {
        const char* name;
        std::vector<std::string> arguments;
        Request request;
        // Giving the flag twice is the same as giving it once.
        bool fail_exit;
        // The refused argument exactly as typed, or empty when there is none: "-hV" comes back
        // whole, not split into letters.
        const char* unknown;
    };
    // In the rows where one request wins over another, the weaker is given first, so a reader that
    // kept the first request it met would fail. Together they rank help, version, status, check,
    // query; an unknown argument beats even help, as "--help -x --y" gives "-x".
    const Case cases[] = {
        {"nothing: a run", {}, Request::kRun, false, ""},
        {"--fail-exit", {"--fail-exit"}, Request::kRun, true, ""},
        {"--fail-exit twice", {"--fail-exit", "--fail-exit"}, Request::kRun, true, ""},
        {"--help", {"--help"}, Request::kHelp, false, ""},
        {"-h", {"-h"}, Request::kHelp, false, ""},
        {"--version", {"--version"}, Request::kVersion, false, ""},
        {"-V", {"-V"}, Request::kVersion, false, ""},
        {"--check", {"--check"}, Request::kCheck, false, ""},
        {"--help wins over --version", {"-V", "--help"}, Request::kHelp, false, ""},
        {"--version wins over --check", {"--check", "-V"}, Request::kVersion, false, ""},
        {"--query", {"--query"}, Request::kQuery, false, ""},
        {"-q", {"-q"}, Request::kQuery, false, ""},
        {"--status", {"--status"}, Request::kStatus, false, ""},
        {"--version wins over --status", {"--status", "-V"}, Request::kVersion, false, ""},
        {"--status wins over --check", {"--check", "--status"}, Request::kStatus, false, ""},
        {"--check wins over --query", {"-q", "--check"}, Request::kCheck, false, ""},
        {"-- alone ends the options of a run", {"--fail-exit", "--"}, Request::kRun, true, ""},
        {"after --, an option is an operand", {"--", "--help"}, Request::kUnknown, false, "--help"},
        {"a second -- is an operand", {"--", "--"}, Request::kUnknown, false, "--"},
        {"the first unknown argument wins", {"--help", "-x", "--y"}, Request::kUnknown, false, "-x"},
        {"short options do not combine", {"-hV"}, Request::kUnknown, false, "-hV"},
        {"an abbreviation is unknown", {"--fail"}, Request::kUnknown, false, "--fail"},
        {"an option with a value is unknown", {"--help=all"}, Request::kUnknown, false, "--help=all"},
    };
    for (const Case& c : cases) {
        const CommandLine line = sequence::ReadCommandLine(c.arguments);
        // These expectations do not stop the loop, so one run shows every failing row, told apart
        // by its name.
        EXPECT_EQ(line.request, c.request) << c.name;
        EXPECT_EQ(line.FailExit, c.fail_exit) << c.name;
        EXPECT_EQ(line.Unknown, c.unknown) << c.name;
    }
}

TEST(CommandLineReading, TheVersionIsTheBannersNameAndVersionThenTheServices) {
    // The match is exact, final newline included. The end-to-end patterns kVersion and
    // kEmulatorVersion spell out the same version and services, so a change of either must be made
    // there too.
    EXPECT_EQ(sequence::VersionText(),
              "VE-REVO 1.1\nTime services: USNO, NIST ACTS, and the European telephone time code (PTB)\n");
}

}  // namespace

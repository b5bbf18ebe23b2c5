// The program's arguments: --help and --version answer without opening
// anything, --check tries the modem without a call, --query makes a call that
// changes nothing, --status shows the last call, --fail-exit changes how a
// run that failed ends, and anything else is refused before the run starts.
#pragma once

#include <string>
#include <vector>

namespace sequence {

struct CommandLine {
    enum class Request { kRun, kCheck, kQuery, kStatus, kHelp, kVersion, kUnknown };
    Request request = Request::kRun;
    bool FailExit = false;   // --fail-exit: a run that did not set the clock ends with a status of its own
    std::string Unknown;     // the first argument not understood, for kUnknown
};

// Reads the arguments after the program's name: -h is --help, -V --version
// and -q --query, and "--" ends the options (the program takes no operands,
// so anything after it is refused). An unknown argument wins over --help,
// --help over --version, --version over --status, --status over --check, and
// --check over --query.
CommandLine ReadCommandLine(const std::vector<std::string>& arguments);

// What --help prints: what the program does, its options and environment, and the manual page.
std::string UsageText();
// What --version prints: the banner's name and version, "VE-REVO 1.1", and
// the time services the program reads, each line with its line end.
std::string VersionText();

// Status of a command line that is refused.
inline constexpr int kUsageStatus = 2;

}  // namespace sequence

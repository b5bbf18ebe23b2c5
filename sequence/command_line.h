// The program's arguments: --help and --version answer without opening
// anything, --fail-exit changes how a run that failed ends, and anything else
// is refused before the run starts.
#pragma once

#include <string>
#include <vector>

namespace sequence {

struct CommandLine {
    enum class Request { kRun, kHelp, kVersion, kUnknown };
    Request request = Request::kRun;
    bool FailExit = false;   // --fail-exit: a run that did not set the clock ends with a status of its own
    std::string Unknown;     // the first argument not understood, for kUnknown
};

// Reads the arguments after the program's name. An unknown argument wins over
// --help, and --help over --version.
CommandLine ReadCommandLine(const std::vector<std::string>& arguments);

// What --help prints: what the program does, its options and environment, and the manual page.
std::string UsageText();
// What --version prints: the banner's name and version, "VE-REVO 1.1".
std::string VersionText();

// Status of a command line that is refused.
inline constexpr int kUsageStatus = 2;

}  // namespace sequence

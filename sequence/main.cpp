// The program's entry: answers --help and --version, refuses what it does not
// know before anything is opened, checks the modem for --check, shows the
// last call for --status, makes a call that changes nothing for --query, and
// otherwise ends with the run's status.
#include <cstdio>
#include <string>
#include <vector>

#include "command_line.h"
#include "last_call.h"
#include "main_sequence.h"
#include "modem_check.h"

int main(int argc, char** argv) {
    const sequence::CommandLine line = sequence::ReadCommandLine(std::vector<std::string>(argv + 1, argv + argc));
    switch (line.request) {
        case sequence::CommandLine::Request::kHelp:
            std::fputs(sequence::UsageText().c_str(), stdout);
            return 0;
        case sequence::CommandLine::Request::kVersion:
            std::fputs(sequence::VersionText().c_str(), stdout);
            return 0;
        case sequence::CommandLine::Request::kUnknown:
            std::fprintf(stderr, "verevo: unknown argument '%s'; see verevo --help\n", line.Unknown.c_str());
            return sequence::kUsageStatus;
        case sequence::CommandLine::Request::kCheck:
            return sequence::Check();
        case sequence::CommandLine::Request::kStatus:
            return sequence::Status();
        case sequence::CommandLine::Request::kQuery:
            return sequence::Query();
        case sequence::CommandLine::Request::kRun:
            break;
    }
    return sequence::Main(line.FailExit);
}

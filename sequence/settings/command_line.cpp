// The program's arguments and the texts of --help and --version.
#include "command_line.h"

#include "banner.h"

namespace sequence {

CommandLine ReadCommandLine(const std::vector<std::string>& arguments) {
    CommandLine line;
    bool help = false, version = false, check = false, query = false, status = false, options_ended = false;
    for (const std::string& argument : arguments) {
        const bool option = !options_ended;
        if (option && argument == "--") {
            options_ended = true;
        } else if (option && (argument == "--help" || argument == "-h")) {
            help = true;
        } else if (option && (argument == "--version" || argument == "-V")) {
            version = true;
        } else if (option && argument == "--check") {
            check = true;
        } else if (option && (argument == "--query" || argument == "-q")) {
            query = true;
        } else if (option && argument == "--status") {
            status = true;
        } else if (option && argument == "--fail-exit") {
            line.FailExit = true;
        } else {
            line.request = CommandLine::Request::kUnknown;
            line.Unknown = argument;
            return line;
        }
    }
    if (help) {
        line.request = CommandLine::Request::kHelp;
    } else if (version) {
        line.request = CommandLine::Request::kVersion;
    } else if (status) {
        line.request = CommandLine::Request::kStatus;
    } else if (check) {
        line.request = CommandLine::Request::kCheck;
    } else if (query) {
        line.request = CommandLine::Request::kQuery;
    }
    return line;
}

std::string VersionText() {
    const std::string banner = BannerText();
    return banner.substr(0, banner.find(" - ")) +
           "\n"
           "Time services: USNO, NIST ACTS, and the European telephone time code (PTB)\n";
}

std::string UsageText() {
    return "Usage: verevo [--fail-exit] [--]\n"
           "       verevo -q | --query\n"
           "       verevo --check | --status\n"
           "       verevo -h | --help | -V | --version\n"
           "\n"
           "Dials a time service through the Hayes modem on a serial port and sets the\n"
           "clock from it, or hands its time to chronyd or ntpd: the US Naval\n"
           "Observatory (USNO), NIST's Automated Computer Time Service (ACTS), or the\n"
           "European telephone time code of Germany's PTB and other time institutes.\n"
           "\n"
           "  --fail-exit   a run that neither set the clock nor handed a daemon its time\n"
           "                ends with a non-zero status of its own\n"
           "  -q, --query   make the call and tell the service's time and the clock's\n"
           "                offset from it, changing nothing; ends as --fail-exit does\n"
           "  --check       open the port, send the initialisation string and wait for the\n"
           "                modem's OK, then close the port: no call is made\n"
           "  --status      show the last call and the last check that VEREVO_STATE keeps\n"
           "  -h, --help    print this text and end\n"
           "  -V, --version print the name, version and time services and end\n"
           "  --            end of the options\n"
           "\n"
           "Environment:\n"
           "  TZ                   the zone of the local times shown (/etc/localtime)\n"
           "  KXPATH               the directory of KX.CNF (port, modem initialisation);\n"
           "                       not set: " VEREVO_CONFIG_DIR " when it holds one\n"
           "  VEREVO_COM1          the serial device of COM1 (not set: /dev/ttyS0; empty: none)\n"
           "  VEREVO_COM2          the serial device of COM2 (/dev/ttyS1)\n"
           "  VEREVO_CLOCK         system (the default), virtual, sock:PATH (a chronyd\n"
           "                       SOCK reference clock) or shm:UNIT (NTP shared memory)\n"
           "  VEREVO_CLOCK_START   where the virtual clock starts: MM-DD-YYYY HH:MM:SS\n"
           "  VEREVO_TRACE         a file for the faults' causes and the bytes on the wire\n"
           "  VEREVO_DIAL          the number dialled, such as 1-303-494-4774; up to four\n"
           "                       separated by |, tried in turn\n"
           "  VEREVO_WHEN          always (the default), or unsynchronised: call only when\n"
           "                       no time daemon keeps the clock\n"
           "  VEREVO_MAXERROR      seconds of the kernel's maximum error under which the\n"
           "                       clock counts as kept (5)\n"
           "  VEREVO_DELAY         seconds added to the time: the delay of modem and line\n"
           "  VEREVO_SAMPLES       on-time markers one call takes (8)\n"
           "  VEREVO_LOCK_DIR      the directory of the UUCP lock files (/var/lock)\n"
           "  VEREVO_STATE         a directory that keeps each call's result for --status\n"
           "                       (unset, nothing is kept; --status reads " VEREVO_STATE_DIR ")\n"
           "\n"
           "See man verevo.\n";
}

}  // namespace sequence

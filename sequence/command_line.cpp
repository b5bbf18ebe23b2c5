// The program's arguments and the texts of --help and --version.
#include "command_line.h"

#include "banner.h"
#include "run_state.h"

namespace sequence {

CommandLine ReadCommandLine(const std::vector<std::string>& arguments) {
    CommandLine line;
    bool help = false, version = false;
    for (const std::string& argument : arguments) {
        if (argument == "--help") {
            help = true;
        } else if (argument == "--version") {
            version = true;
        } else if (argument == "--fail-exit") {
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
    }
    return line;
}

std::string VersionText() {
    const std::string banner = BannerText();
    return banner.substr(0, banner.find(" - "));
}

std::string UsageText() {
    return "Usage: verevo [--fail-exit]\n"
           "       verevo --help | --version\n"
           "\n"
           "Dials a time service (the US Naval Observatory's or NIST's ACTS) through the\n"
           "Hayes modem on a serial port and sets the clock from it, or hands its time to\n"
           "chronyd or ntpd.\n"
           "\n"
           "  --fail-exit  a run that neither set the clock nor handed over its samples\n"
           "               ends with a non-zero status of its own\n"
           "  --help       print this text and end\n"
           "  --version    print the name and version and end\n"
           "\n"
           "Environment:\n"
           "  TZ                   first digit: hours from UTC to local standard time (5)\n"
           "  KXPATH               the directory of KX.CNF (port, modem initialisation)\n"
           "  VEREVO_COM1          the serial device of COM1 (/dev/ttyS0)\n"
           "  VEREVO_COM2          the serial device of COM2 (/dev/ttyS1)\n"
           "  VEREVO_CLOCK         system (the default), virtual, sock:PATH (a chronyd\n"
           "                       SOCK reference clock) or shm:UNIT (NTP shared memory)\n"
           "  VEREVO_CLOCK_START   where the virtual clock starts: MM-DD-YYYY HH:MM:SS\n"
           "  VEREVO_TRACE         a file for the faults' causes and the bytes on the wire\n"
           "  VEREVO_DIAL          the number dialled, such as 1-303-494-4774\n"
           "  VEREVO_DELAY         seconds added to the time: the delay of modem and line\n"
           "  VEREVO_SAMPLES       on-time markers handed to a time daemon (8)\n"
           "  VEREVO_LOCK_DIR      the directory of the UUCP lock files (/var/lock)\n"
           "\n"
           "See man verevo.\n";
}

}  // namespace sequence

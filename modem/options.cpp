// Reads the emulator's command line, with its usage and help texts.
#include "options.h"

#include <algorithm>
#include <cerrno>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <map>
#include <span>
#include <string>

#include "civil_time.h"
#include "service_writers.h"
#include "v22_line_factory.h"

namespace modem {
namespace {

// The services' names or titles, from the table, with between between each two and before_last before the last.
template <typename Part>
std::string ServiceList(Part part, const char* between, const char* before_last) {
    const std::span<const ServiceEntry> entries = ServiceEntries();
    std::string list;
    for (size_t i = 0; i < entries.size(); ++i) {
        // The separator goes in front of each entry but the first, and before_last takes its place
        // at the last one: with ", " and " or ", three entries a, b, c give "a, b or c", two give
        // "a or b", and one stands alone. An empty table gives an empty string.
        if (i > 0) list += i + 1 == entries.size() ? before_last : between;
        list += part(entries[i]);
    }
    return list;
}

std::string ServiceNames(const char* between, const char* before_last) {
    return ServiceList([](const ServiceEntry& entry) { return entry.name; }, between, before_last);
}

// The usage and the help, each after the place where they name the services.
constexpr const char* kUsageAfterServices =
    "] [--no-loopback] [--scenario NAME]\n"
    "                    [--connect-delay SECONDS] [--line-delay MS] [--utc \"YYYY-MM-DD HH:MM:SS\"]\n"
    "                    [--spoil-every N] [--hang-up-error]\n"
    "                    [--leap insert|delete] [--bit-errors RATE] [--jitter MS] [--seed N]\n"
    "                    [--early MS:N[,N...]] [--realtime]\n"
    "                    [--no-pacing] [--log FILE] [--lifetime SECONDS] [--stay]\n"
    "                    [--line bytes|v22] [--snr DB] [--band-filter]\n"
    "       verevo-modem -h | --help | -V | --version\n"
    "scenarios: answer busy no-dial-tone no-dial-tone-spaced no-carrier silent drop noise mute\n";

// The defaults in brackets are plain text, not read from the option structures: a change to one
// there, such as lifetime = 120.0 in EmulatorOptions, has to be made here as well.
constexpr const char* kHelpAfterServices =
    "  --no-loopback         acts, europe: ignore the echoed markers, never measure the line\n"
    "  --scenario NAME       what the far end does (answer by default)\n"
    "  --connect-delay S     seconds from the dial command to its result (1.5)\n"
    "  --line-delay MS       one-way delay of the modem pair and the phone line (0)\n"
    "  --utc TIME            the service's UTC at the start (the machine's clock by default)\n"
    "  --leap insert|delete  a leap second at the end of the UTC month the emulator starts in\n"
    "  --bit-errors RATE     flip each data bit the service sends with this probability, 0 to 1 (0)\n"
    "  --jitter MS           shift each on-time marker by a normal draw of this standard deviation,\n"
    "                        one in ten by five times that, never before the byte ahead of it (0)\n"
    "  --early MS:N[,N...]   send the Nth on-time marker of each call (from 1), and its line, MS\n"
    "                        milliseconds before its time, as a far end in error would; the others\n"
    "                        on time\n"
    "  --spoil-every N       spoil the Nth line, twice that, and so on: its first character, a digit,\n"
    "                        becomes a letter, the marker keeps its place (0: none, the default)\n"
    "  --hang-up-error       answer ATH with ERROR while no call is up (after NO CARRIER, BUSY or\n"
    "                        NO DIALTONE; \"+++ATH\" as well), as some modems do\n"
    "  --seed N              seed of the bit errors and the jitter (by default taken from the clock\n"
    "                        at the start; the log's \"seed\" line gives it, to repeat a run)\n"
    "  --no-pacing           bytes arrive as they leave, without the 1200 bit/s character time\n"
    "  --realtime            run at a real-time priority (SCHED_FIFO), so that a load on the machine\n"
    "                        falls on the program alone, as it would with the far end elsewhere\n"
    "  --log FILE            log every byte both ways, each on-time marker and the service's UTC\n"
    "  --lifetime S          end after this many seconds (120)\n"
    "  --stay                keep running when the program closes the port\n"
    "  --line bytes|v22      what carries the call: bytes that arrive a character time and the line\n"
    "                        delay after they leave (bytes, the default), or two V.22 modems of\n"
    "                        libspandsp at 1200 bit/s on an 8 kHz audio circuit that carries the\n"
    "                        line delay, run in blocks of 8 samples (1 ms); CONNECT 1200 once both\n"
    "                        have trained, NO CARRIER when the calling one loses the carrier\n"
    "  --snr DB              v22: white Gaussian noise over the whole 0-4 kHz band, DB decibels\n"
    "                        below the transmitter's power, both ways (none by default)\n"
    "  --band-filter         v22: the circuit passes only 300-3400 Hz, as a telephone channel\n"
    "  -h, --help            print this help and end\n"
    "  -V, --version         print the name, version, time services and lines and end\n";

// With the bar as both separators the names read as choices inside the square bracket that
// kUsageAfterServices closes with its first character.
std::string UsageText() {
    return "usage: verevo-modem --link PATH [--service " + ServiceNames("|", "|") + kUsageAfterServices;
}

std::string HelpText() {
    // The first entry of the table is named as the default, so the table must hold at least one
    // service: front() of an empty span is undefined.
    return "  --link PATH           link the pseudo-terminal at PATH (an existing symbolic link is replaced)\n"
           "  --service NAME        the far end: " + ServiceNames(", ", " or ") + " (" +
           ServiceEntries().front().name + " by default; --version names them)\n" + kHelpAfterServices;
}

std::string VersionText() {
    // VEREVO_VERSION has to be a string literal: it is joined to its neighbours at compile time,
    // before the first + makes a std::string.
    return "verevo-modem (VE-REVO) " VEREVO_VERSION "\nTime services: " +
           ServiceList([](const ServiceEntry& entry) { return entry.title; }, ", ", ", and ") + "\n";
}

// The words that --scenario takes, matched exactly, case included. The usage text lists them by
// hand, so a new scenario needs an entry here and a word there.
const std::map<std::string, Scenario> kScenarios = {
    {"answer", Scenario::kAnswer},         {"busy", Scenario::kBusy},
    {"no-dial-tone", Scenario::kNoDialTone}, {"no-dial-tone-spaced", Scenario::kNoDialToneSpaced},
    {"no-carrier", Scenario::kNoCarrier}, {"silent", Scenario::kSilent},
    {"drop", Scenario::kDrop},             {"noise", Scenario::kNoise},
    {"mute", Scenario::kMute},
};

const std::map<std::string, LineKind> kLines = {{"bytes", LineKind::kBytes}, {"v22", LineKind::kV22}};

// Callers count on this not returning: after a failed check they go straight on to use the parsed
// value or the iterator, with no branch of their own. A version that returned would let wrong
// values through.
[[noreturn]] void Usage(const std::string& why) {
    std::fprintf(stderr, "verevo-modem: %s\n%s", why.c_str(), UsageText().c_str());
    std::exit(2);
}

// Reads a number >= 0 in whatever unit the option has; callers whose option is in milliseconds
// divide the result by 1e3.
double Seconds(const char* text) {
    char* end = nullptr;
    const double value = std::strtod(text, &end);
    // end == text catches an empty or non-numeric text, *end a tail such as the "s" of "5s". The
    // comparison is negated so that NaN, for which it is false, is refused too; isfinite stops
    // "inf" and what overflows to infinity, such as "1e999".
    if (end == text || *end != '\0' || !(value >= 0) || !std::isfinite(value)) Usage("a duration must be a number >= 0");
    return value;
}

double Probability(const char* text) {
    char* end = nullptr;
    const double value = std::strtod(text, &end);
    // The negated range refuses NaN as well, and infinity fails the upper bound, so no isfinite is
    // needed here.
    if (end == text || *end != '\0' || !(value >= 0 && value <= 1)) Usage("--bit-errors takes a probability from 0 to 1");
    return value;
}

uint64_t Seed(const char* text) {
    char* end = nullptr;
    // A successful conversion leaves errno as it was, so it is cleared first; otherwise an earlier
    // failure elsewhere would be taken for a number out of range.
    errno = 0;
    const unsigned long long value = std::strtoull(text, &end, 10);
    // strtoull accepts a minus sign and wraps the value, "-1" becoming 2^64 - 1 without an error,
    // which is why the first character is looked at separately.
    if (end == text || *end != '\0' || errno != 0 || text[0] == '-') Usage("--seed takes a whole number >= 0");
    return value;
}

double Decibels(const char* text) {
    char* end = nullptr;
    const double value = std::strtod(text, &end);
    // A negative number is allowed: it puts the noise above the transmitter's power.
    if (end == text || *end != '\0' || !std::isfinite(value)) Usage("--snr takes a number of decibels");
    return value;
}

int LineCount(const char* text) {
    char* end = nullptr;
    errno = 0;
    const long value = std::strtol(text, &end, 10);
    // The upper bound also keeps the value within int, so the cast below loses nothing.
    if (end == text || *end != '\0' || errno != 0 || value < 0 || value > 1'000'000) {
        Usage("--spoil-every takes a whole number of lines >= 0");
    }
    return static_cast<int>(value);
}

// "MS:N[,N...]": the milliseconds and the markers of --early.
void EarlyMarkers(const std::string& text, ImpairmentOptions& impairments) {
    const std::string why = "--early takes MS:N[,N...], the milliseconds and the markers counted from 1";
    const size_t colon = text.find(':');
    if (colon == std::string::npos || colon == 0) Usage(why);
    char* end = nullptr;
    const double ms = std::strtod(text.c_str(), &end);
    // The number has to end exactly at the colon, so "30x:1" is refused. The shift stays below one
    // second.
    if (end != text.c_str() + colon || !(ms >= 0 && ms < 1000)) Usage(why);
    impairments.early_by = ms / 1e3;
    // A second --early replaces the markers of the first, as it does the milliseconds, rather than
    // adding to them.
    impairments.early_markers.clear();
    // The <= lets an empty last item be seen and refused: in "30:" or "30:1," at reaches
    // text.size(), where comma equals at. In "30:2,5" the items start at 3 and 5; after the
    // second, comma is 6, the size, and at becomes 7, which ends the loop.
    for (size_t at = colon + 1; at <= text.size();) {
        const size_t comma = std::min(text.find(',', at), text.size());
        errno = 0;
        const long marker = std::strtol(text.c_str() + at, &end, 10);
        if (comma == at || end != text.c_str() + comma || errno != 0 || marker < 1 || marker > 1000) Usage(why);
        impairments.early_markers.push_back(static_cast<int>(marker));
        at = comma + 1;
    }
}

// Looks a word up in one of the tables above and returns a copy of its value; an unknown word ends
// the program with why as the message.
template <typename Value>
Value Named(const std::map<std::string, Value>& names, const char* name, const char* why) {
    const auto found = names.find(name);
    if (found == names.end()) Usage(why);
    return found->second;
}

// Takes one option of argv and its value, if it has one, from argv[at]; at moves past what was taken.
void TakeOption(int argc, char** argv, int& at, EmulatorOptions& options) {
    const std::string flag = argv[at];
    // Each call moves at on by one, so a branch must call this exactly once. The next argument is
    // taken whatever it looks like: "--log --stay" logs to a file named "--stay".
    auto value = [&]() -> const char* {
        if (at + 1 >= argc) Usage("missing value after " + flag);
        return argv[++at];
    };
    ModemOptions& modem = options.modem;
    if (flag == "--link") {
        options.link = value();
    } else if (flag == "--log") {
        options.log = value();
    } else if (flag == "--scenario") {
        modem.scenario = Named(kScenarios, value(), "unknown scenario");
    } else if (flag == "--connect-delay") {
        modem.connect_delay = Seconds(value());
    } else if (flag == "--lifetime") {
        options.lifetime = Seconds(value());
    } else if (flag == "--utc") {
        // Malformed (-1) is told once every option has been read, after a missing --link; empty is not given.
        const std::string text = value();
        // An empty text also undoes an earlier --utc. The explicit optional gives both arms of the
        // conditional one type, which nullopt and a plain integer lack.
        options.utc = text.empty() ? std::nullopt : std::optional<int64_t>(ParseUtc(text));
    } else if (flag == "--service") {
        modem.service = FindService(value());
        if (modem.service == nullptr) Usage("--service takes " + ServiceNames(", ", " or "));
    } else if (flag == "--no-loopback") {
        modem.loopback = false;
    } else if (flag == "--line-delay") {
        modem.line_delay = Seconds(value()) / 1e3;
    } else if (flag == "--leap") {
        const std::string leap = value();
        if (leap != "insert" && leap != "delete") Usage("--leap takes insert or delete");
        // Only two words get past the check above, so whatever is not insert is delete.
        modem.leap = leap == "insert" ? Leap::kInsert : Leap::kDelete;
    } else if (flag == "--bit-errors") {
        modem.impairments.bit_error_rate = Probability(value());
    } else if (flag == "--jitter") {
        modem.impairments.jitter = Seconds(value()) / 1e3;
    } else if (flag == "--early") {
        EarlyMarkers(value(), modem.impairments);
    } else if (flag == "--spoil-every") {
        modem.impairments.spoil_every = LineCount(value());
    } else if (flag == "--seed") {
        modem.impairments.seed = Seed(value());
        // Every seed, 0 included, is a valid one, so the number alone could not tell whether it
        // was given.
        options.seeded = true;
    } else if (flag == "--help" || flag == "-h") {
        // Ends at once, before the checks that follow the last option, so help needs no --link.
        // Options after it are not looked at, but an error in one before it has already ended the
        // program.
        std::printf("%s%s", UsageText().c_str(), HelpText().c_str());
        std::exit(0);
    } else if (flag == "--version" || flag == "-V") {
        std::fputs(VersionText().c_str(), stdout);
        std::puts(V22LineBuilt() ? "Lines: bytes, v22 (libspandsp)" : "Lines: bytes (built without libspandsp: no v22)");
        std::exit(0);
    } else if (flag == "--hang-up-error") {
        modem.hang_up_error = true;
    } else if (flag == "--no-pacing") {
        modem.character_time = 0;
    } else if (flag == "--realtime") {
        options.realtime = true;
    } else if (flag == "--stay") {
        options.stay = true;
    } else if (flag == "--line") {
        modem.line = Named(kLines, value(), "--line takes bytes or v22");
        // Refused here, while the usage can still be shown: in a build without libspandsp
        // MakeV22Line throws a logic_error.
        if (modem.line == LineKind::kV22 && !V22LineBuilt()) {
            Usage("--line v22 needs libspandsp (Debian: libspandsp-dev), which this verevo-modem was built without");
        }
    } else if (flag == "--snr") {
        modem.snr = Decibels(value());
    } else if (flag == "--band-filter") {
        modem.band_filter = true;
    } else {
        Usage("unknown option " + flag);
    }
}

}  // namespace

EmulatorOptions ParseOptions(int argc, char** argv) {
    EmulatorOptions options;
    // TakeOption leaves at on the last argument it took, the flag or its value, and ++at then
    // steps to the next flag.
    for (int at = 1; at < argc; ++at) TakeOption(argc, argv, at, options);
    if (options.link.empty()) Usage("--link PATH is required");
    if (options.utc && *options.utc < 0) Usage("--utc takes \"YYYY-MM-DD HH:MM:SS\"");
    // Options that depend on each other are checked only after the loop, so their order is free:
    // "--snr 20 --line v22" is as good as the reverse.
    if ((options.modem.snr || options.modem.band_filter) && options.modem.line != LineKind::kV22) {
        Usage("--snr and --band-filter are for --line v22");
    }
    return options;
}

}  // namespace modem

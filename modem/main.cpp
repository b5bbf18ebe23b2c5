// verevo-modem: a Hayes-command modem with a time service behind it, on a
// pseudo-terminal linked at a path of the caller's choosing, so that the
// program (VEREVO_COM1=PATH) can make a whole call without hardware.
#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cmath>
#include <cstdint>
#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <ctime>
#include <limits>
#include <map>
#include <string>

#include "hayes_modem.h"
#include "printable.h"
#include "pseudo_terminal.h"
#include "civil_time.h"
#include "monotonic.h"

namespace {

volatile std::sig_atomic_t stop_requested = 0;
extern "C" void RequestStop(int) { stop_requested = 1; }

double RealUtc() {
    timespec now{};
    clock_gettime(CLOCK_REALTIME, &now);
    return static_cast<double>(now.tv_sec) + static_cast<double>(now.tv_nsec) / 1e9;
}

struct Options {
    std::string link;
    std::string log;
    modem::ModemOptions modem;
    bool stay = false;  // keep running after the port is closed
    double lifetime = 120.0;
    std::string utc;
    bool seeded = false;  // --seed given
};

constexpr const char* kUsage =
    "usage: verevo-modem --link PATH [--service usno|acts|europe] [--no-loopback] [--scenario NAME]\n"
    "                    [--connect-delay SECONDS] [--line-delay MS] [--utc \"YYYY-MM-DD HH:MM:SS\"]\n"
    "                    [--leap insert|delete] [--bit-errors RATE] [--jitter MS] [--seed N]\n"
    "                    [--no-pacing] [--log FILE] [--lifetime SECONDS] [--stay] [--help]\n"
    "scenarios: answer busy no-dial-tone no-dial-tone-spaced no-carrier silent drop noise mute\n";

constexpr const char* kHelp =
    "  --link PATH           link the pseudo-terminal at PATH (an existing symbolic link is replaced)\n"
    "  --service NAME        usno (the default), acts, or europe (the European telephone time code,\n"
    "                        German legal time)\n"
    "  --no-loopback         acts, europe: ignore the echoed markers, never measure the line\n"
    "  --scenario NAME       what the far end does (answer by default)\n"
    "  --connect-delay S     seconds from the dial command to its result (1.5)\n"
    "  --line-delay MS       one-way delay of the modem pair and the phone line (0)\n"
    "  --utc TIME            the service's UTC at the start (the machine's clock by default)\n"
    "  --leap insert|delete  a leap second at the end of the UTC month the emulator starts in\n"
    "  --bit-errors RATE     flip each data bit the service sends with this probability, 0 to 1 (0)\n"
    "  --jitter MS           shift each on-time marker by a normal draw of this standard deviation,\n"
    "                        one in ten by five times that, never before the byte ahead of it (0)\n"
    "  --seed N              seed of the bit errors and the jitter (by default taken from the clock\n"
    "                        at the start; the log's \"seed\" line gives it, to repeat a run)\n"
    "  --no-pacing           bytes arrive as they leave, without the 1200 bit/s character time\n"
    "  --log FILE            log every byte both ways, each on-time marker and the service's UTC\n"
    "  --lifetime S          end after this many seconds (120)\n"
    "  --stay                keep running when the program closes the port\n";

[[noreturn]] void Usage(const char* why) {
    std::fprintf(stderr, "verevo-modem: %s\n%s", why, kUsage);
    std::exit(2);
}

double Seconds(const char* text) {
    char* end = nullptr;
    const double value = std::strtod(text, &end);
    if (end == text || *end != '\0' || !(value >= 0) || !std::isfinite(value)) Usage("a duration must be a number >= 0");
    return value;
}

double Probability(const char* text) {
    char* end = nullptr;
    const double value = std::strtod(text, &end);
    if (end == text || *end != '\0' || !(value >= 0 && value <= 1)) Usage("--bit-errors takes a probability from 0 to 1");
    return value;
}

uint64_t Seed(const char* text) {
    char* end = nullptr;
    errno = 0;
    const unsigned long long value = std::strtoull(text, &end, 10);
    if (end == text || *end != '\0' || errno != 0 || text[0] == '-') Usage("--seed takes a whole number >= 0");
    return value;
}

Options ParseOptions(int argc, char** argv) {
    static const std::map<std::string, modem::Scenario> kScenarios = {
        {"answer", modem::Scenario::kAnswer},         {"busy", modem::Scenario::kBusy},
        {"no-dial-tone", modem::Scenario::kNoDialTone}, {"no-dial-tone-spaced", modem::Scenario::kNoDialToneSpaced},
        {"no-carrier", modem::Scenario::kNoCarrier}, {"silent", modem::Scenario::kSilent},
        {"drop", modem::Scenario::kDrop},             {"noise", modem::Scenario::kNoise},
        {"mute", modem::Scenario::kMute},
    };
    Options options;
    for (int i = 1; i < argc; ++i) {
        const std::string flag = argv[i];
        auto value = [&]() -> const char* {
            if (i + 1 >= argc) Usage(("missing value after " + flag).c_str());
            return argv[++i];
        };
        if (flag == "--link") {
            options.link = value();
        } else if (flag == "--log") {
            options.log = value();
        } else if (flag == "--scenario") {
            const auto found = kScenarios.find(value());
            if (found == kScenarios.end()) Usage("unknown scenario");
            options.modem.scenario = found->second;
        } else if (flag == "--connect-delay") {
            options.modem.connect_delay = Seconds(value());
        } else if (flag == "--lifetime") {
            options.lifetime = Seconds(value());
        } else if (flag == "--utc") {
            options.utc = value();
        } else if (flag == "--service") {
            static const std::map<std::string, modem::Service> kServices = {
                {"usno", modem::Service::kUsno}, {"acts", modem::Service::kActs}, {"europe", modem::Service::kEurope}};
            const auto found = kServices.find(value());
            if (found == kServices.end()) Usage("--service takes usno, acts or europe");
            options.modem.service = found->second;
        } else if (flag == "--no-loopback") {
            options.modem.loopback = false;
        } else if (flag == "--line-delay") {
            options.modem.line_delay = Seconds(value()) / 1e3;
        } else if (flag == "--leap") {
            const std::string leap = value();
            if (leap != "insert" && leap != "delete") Usage("--leap takes insert or delete");
            options.modem.leap = leap == "insert" ? modem::Leap::kInsert : modem::Leap::kDelete;
        } else if (flag == "--bit-errors") {
            options.modem.impairments.bit_error_rate = Probability(value());
        } else if (flag == "--jitter") {
            options.modem.impairments.jitter = Seconds(value()) / 1e3;
        } else if (flag == "--seed") {
            options.modem.impairments.seed = Seed(value());
            options.seeded = true;
        } else if (flag == "--help") {
            std::printf("%s%s", kUsage, kHelp);
            std::exit(0);
        } else if (flag == "--no-pacing") {
            options.modem.character_time = 0;
        } else if (flag == "--stay") {
            options.stay = true;
        } else {
            Usage(("unknown option " + flag).c_str());
        }
    }
    if (options.link.empty()) Usage("--link PATH is required");
    return options;
}

// The emulator's log: every byte both ways and each on-time marker, on the monotonic clock.
class Log {
public:
    explicit Log(const std::string& path)
        : fd_(path.empty() ? -1 : open(path.c_str(), O_WRONLY | O_CREAT | O_APPEND | O_CLOEXEC, 0644)) {}
    ~Log() {
        if (fd_ >= 0) close(fd_);
    }
    void Line(double when, const std::string& text) {
        if (fd_ < 0) return;
        char stamp[32];
        std::snprintf(stamp, sizeof stamp, "%.6f ", when);
        const std::string whole = stamp + text + "\n";
        [[maybe_unused]] const ssize_t written = write(fd_, whole.data(), whole.size());
    }

private:
    int fd_;
};

// Writes what arrives at the computer to the pseudo-terminal, and logs it.
void Write(int master, Log& log, const modem::Delivery& delivery) {
    const double at = wire::MonotonicSeconds();
    if (!delivery.marker.empty()) log.Line(at, "marker " + delivery.marker);
    if (!delivery.piece.empty()) log.Line(at, "> " + wire::Printable(delivery.piece));
    const ssize_t n = write(master, delivery.bytes.data(), delivery.bytes.size());
    // A computer that does not read loses what overruns its buffer, as from a real line.
    if (n < static_cast<ssize_t>(delivery.bytes.size())) {
        log.Line(at, "overrun: " + std::to_string(delivery.bytes.size() - static_cast<size_t>(std::max<ssize_t>(n, 0))) + " bytes lost");
    }
}

// Links path to the pseudo-terminal; an existing symbolic link is replaced,
// anything else at path is left alone and refused.
bool MakeLink(const std::string& path, const std::string& target) {
    struct stat status{};
    if (lstat(path.c_str(), &status) == 0) {
        if (!S_ISLNK(status.st_mode)) {
            std::fprintf(stderr, "verevo-modem: %s exists and is not a symbolic link\n", path.c_str());
            return false;
        }
        unlink(path.c_str());
    }
    if (symlink(target.c_str(), path.c_str()) != 0) {
        std::fprintf(stderr, "verevo-modem: symlink %s: %s\n", path.c_str(), std::strerror(errno));
        return false;
    }
    return true;
}

void RemoveLink(const std::string& path, const std::string& target) {
    char buffer[256];
    const ssize_t n = readlink(path.c_str(), buffer, sizeof buffer - 1);
    if (n > 0 && std::string(buffer, static_cast<size_t>(n)) == target) unlink(path.c_str());
}

}  // namespace

int main(int argc, char** argv) {
    Options options = ParseOptions(argc, argv);
    const double start = wire::MonotonicSeconds();
    double utc_at_start = RealUtc();
    if (!options.utc.empty()) {
        const int64_t given = modem::ParseUtc(options.utc);
        if (given < 0) Usage("--utc takes \"YYYY-MM-DD HH:MM:SS\"");
        utc_at_start = static_cast<double>(given);
    }
    options.modem.utc_minus_monotonic = utc_at_start - start;
    options.modem.leap_month_of = static_cast<int64_t>(std::floor(utc_at_start));
    // Without --seed, a run's bit errors and jitter differ from the last; the log gives the seed to repeat it.
    if (!options.seeded) options.modem.impairments.seed = static_cast<uint64_t>(RealUtc() * 1e6);

    modem::PseudoTerminal port;
    if (!port.Valid()) {
        std::fprintf(stderr, "verevo-modem: no pseudo-terminal: %s\n", std::strerror(errno));
        return 1;
    }
    const int master = port.Master();
    const std::string& slave = port.SlaveName();
    if (!MakeLink(options.link, slave)) return 1;

    struct sigaction action{};
    action.sa_handler = RequestStop;
    sigemptyset(&action.sa_mask);
    for (int number : {SIGINT, SIGTERM, SIGHUP}) sigaction(number, &action, nullptr);

    Log log(options.log);
    modem::HayesModem hayes(
        options.modem, [&](const modem::Delivery& delivery) { Write(master, log, delivery); },
        [&](double at, const std::string& text) { log.Line(at, text); });
    log.Line(start, "ready " + options.link + " -> " + slave);
    log.Line(start, "seed " + std::to_string(options.modem.impairments.seed));
    std::fprintf(stderr, "verevo-modem: %s -> %s\n", options.link.c_str(), slave.c_str());

    // The relation of the service's UTC to the monotonic clock, again whenever a leap second changes it.
    double utc_minus_monotonic = std::numeric_limits<double>::quiet_NaN();
    auto log_relation = [&](double now) {
        const double relation = hayes.UtcMinusMonotonic(now);
        if (relation == utc_minus_monotonic) return;
        utc_minus_monotonic = relation;
        char text[64];
        std::snprintf(text, sizeof text, "utc-minus-monotonic %.6f", relation);
        log.Line(now, text);
    };
    log_relation(start);

    // The echo and result codes go at the speed the computer set on the port, read again at every wake.
    double character_time = 0;
    auto follow_speed = [&](double now) {
        const double current = port.CharacterTime();
        if (current <= 0 || current == character_time) return;
        character_time = current;
        hayes.PortCharacterTime(current);
        char text[64];
        std::snprintf(text, sizeof text, "port speed %.0f characters a second", 1.0 / current);
        log.Line(now, text);
    };
    auto take = [&](const std::string& bytes, double now) {
        if (bytes.empty()) return;
        log.Line(now, "< " + wire::Printable(bytes));
        for (char c : bytes) hayes.Receive(c, now);
    };

    const double end = start + options.lifetime;
    bool port_open = false;  // until the computer opens it
    auto open_call = [&](double now, const std::string& carried) {
        log.Line(now, "port opened");
        port_open = true;
        follow_speed(now);
        hayes.PortOpened(now);
        take(carried, now);
    };
    while (stop_requested == 0) {
        double now = wire::MonotonicSeconds();
        if (port_open) {
            // The bytes first, then what was done to the port: bytes read before a close came before it,
            // unless the port was opened again since, when they may be the next program's. The speed
            // after the bytes too, since a program sets it before it writes.
            std::string bytes = port.Read();
            const modem::PseudoTerminal::Changes changes = port.TakeChanges(true);
            follow_speed(now);
            // The master's hang-up as well, for a close whose notice went with another's.
            if (!changes.closed && !port.Closed()) {
                take(bytes, now);
            } else {
                bool reopened = changes.opened;
                if (!reopened) {
                    take(bytes, now);
                    // And what came between that read and the close, unless somebody opened the port since.
                    bytes = port.Read();
                    reopened = port.TakeChanges(false).opened;
                    if (!reopened) {
                        take(bytes, now);
                        bytes.clear();
                    }
                }
                // The computer closed the port: the call is over, unless asked to stay.
                log.Line(now, "port closed");
                port_open = false;
                hayes.PortClosed(now);
                if (!options.stay) break;
                if (port.DiscardUnread()) reopened = true;
                if (reopened) open_call(now, bytes);
                continue;
            }
        } else if (port.TakeChanges(false).opened) {
            // The open is taken before any byte that follows it, so that the first command is answered.
            open_call(now, "");
            continue;  // for the bytes that came with it
        }
        hayes.Advance(now);
        log_relation(now);
        if (now >= end) {
            log.Line(now, "lifetime over");
            break;
        }
        // Wake for the modem, for the computer (its bytes, or the port opened or closed), and
        // at least once a second for the leap second's log line. Once the port is closed, the
        // master says no more than that it hangs up, and the watch tells of the next open.
        const double next = std::min({hayes.NextEvent(), end, std::floor(now) + 1.0});
        const double wait = std::max(0.0, next - now);
        const timespec timeout{static_cast<time_t>(wait), static_cast<long>((wait - std::floor(wait)) * 1e9)};
        pollfd fds[] = {{port_open ? master : -1, POLLIN, 0}, {port.Watch(), POLLIN, 0}};
        ppoll(fds, 2, &timeout, nullptr);
    }
    RemoveLink(options.link, slave);
    return 0;
}

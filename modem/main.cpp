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
#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <ctime>
#include <deque>
#include <limits>
#include <map>
#include <string>

#include "hayes_modem.h"
#include "printable.h"
#include "time_code.h"

namespace {

constexpr double kCharacterTime = 10.0 / 1200.0;  // start bit, eight data bits, stop bit at 1200 bit/s

volatile std::sig_atomic_t stop_requested = 0;
extern "C" void RequestStop(int) { stop_requested = 1; }

double Monotonic() {
    timespec now{};
    clock_gettime(CLOCK_MONOTONIC, &now);
    return static_cast<double>(now.tv_sec) + static_cast<double>(now.tv_nsec) / 1e9;
}

double RealUtc() {
    timespec now{};
    clock_gettime(CLOCK_REALTIME, &now);
    return static_cast<double>(now.tv_sec) + static_cast<double>(now.tv_nsec) / 1e9;
}

struct Options {
    std::string link;
    std::string log;
    modem::ModemOptions modem;
    bool pacing = true;
    bool stay = false;  // keep running after the port is closed
    double lifetime = 120.0;
    std::string utc;
};

[[noreturn]] void Usage(const char* why) {
    std::fprintf(stderr,
                 "verevo-modem: %s\n"
                 "usage: verevo-modem --link PATH [--scenario NAME] [--connect-delay SECONDS]\n"
                 "                    [--utc \"YYYY-MM-DD HH:MM:SS\"] [--no-pacing] [--log FILE] [--lifetime SECONDS]\n"
                 "                    [--stay]\n"
                 "scenarios: answer busy no-dial-tone no-dial-tone-spaced no-carrier silent drop noise mute\n",
                 why);
    std::exit(2);
}

double Seconds(const char* text) {
    char* end = nullptr;
    const double value = std::strtod(text, &end);
    if (end == text || *end != '\0' || !(value >= 0) || !std::isfinite(value)) Usage("a duration must be seconds >= 0");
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
        } else if (flag == "--no-pacing") {
            options.pacing = false;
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

// Bytes for the computer, each written when it would have arrived over the line.
class PacedOutput {
public:
    PacedOutput(int fd, bool pacing, Log& log) : fd_(fd), pacing_(pacing), log_(log) {}

    void Queue(const std::string& bytes, double not_before, bool marker) {
        if (!bytes.empty()) chunks_.push_back({bytes, not_before, marker, false});
    }

    // When the next byte is due; infinity when nothing waits.
    double NextDue() const {
        if (chunks_.empty()) return std::numeric_limits<double>::infinity();
        const Chunk& chunk = chunks_.front();
        return pacing_ ? std::max(chunk.not_before, line_free_) : chunk.not_before;
    }

    void Flush(double now, double utc_minus_monotonic) {
        while (!chunks_.empty() && NextDue() <= now) {
            Chunk& chunk = chunks_.front();
            const size_t count = pacing_ ? 1 : chunk.bytes.size();
            const ssize_t n = write(fd_, chunk.bytes.data(), count);
            if (n <= 0) return;  // the computer is not reading: try again later
            const double at = Monotonic();
            if (!chunk.logged) {
                if (chunk.marker) {
                    log_.Line(at, "marker " + modem::TimeCodeLine(static_cast<int64_t>(std::llround(chunk.not_before + utc_minus_monotonic))));
                }
                log_.Line(at, "> " + wire::Printable(chunk.bytes));
                chunk.logged = true;
            }
            // Keep the line's cadence, but never bank time that the line spent idle.
            line_free_ = std::max(NextDue(), now - kCharacterTime) + kCharacterTime;
            chunk.bytes.erase(0, static_cast<size_t>(n));
            if (chunk.bytes.empty()) chunks_.pop_front();
        }
    }

private:
    struct Chunk {
        std::string bytes;
        double not_before;
        bool marker;
        bool logged;
    };
    int fd_;
    bool pacing_;
    Log& log_;
    std::deque<Chunk> chunks_;
    double line_free_ = 0;
};

int OpenPseudoTerminal(std::string& slave_name) {
    const int master = posix_openpt(O_RDWR | O_NOCTTY | O_NONBLOCK | O_CLOEXEC);
    if (master < 0 || grantpt(master) != 0 || unlockpt(master) != 0) return -1;
    char name[128];
    if (ptsname_r(master, name, sizeof name) != 0) return -1;
    slave_name = name;
    return master;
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
    const double start = Monotonic();
    double utc_at_start = RealUtc();
    if (!options.utc.empty()) {
        const int64_t given = modem::ParseUtc(options.utc);
        if (given < 0) Usage("--utc takes \"YYYY-MM-DD HH:MM:SS\"");
        utc_at_start = static_cast<double>(given);
    }
    options.modem.utc_minus_monotonic = utc_at_start - start;

    std::string slave;
    const int master = OpenPseudoTerminal(slave);
    if (master < 0) {
        std::fprintf(stderr, "verevo-modem: no pseudo-terminal: %s\n", std::strerror(errno));
        return 1;
    }
    if (!MakeLink(options.link, slave)) return 1;

    struct sigaction action{};
    action.sa_handler = RequestStop;
    sigemptyset(&action.sa_mask);
    for (int number : {SIGINT, SIGTERM, SIGHUP}) sigaction(number, &action, nullptr);

    Log log(options.log);
    PacedOutput output(master, options.pacing, log);
    modem::HayesModem hayes(options.modem, [&](const std::string& bytes, double not_before, bool marker) {
        output.Queue(bytes, not_before, marker);
    });
    log.Line(start, "ready " + options.link + " -> " + slave);
    std::fprintf(stderr, "verevo-modem: %s -> %s\n", options.link.c_str(), slave.c_str());

    const double end = start + options.lifetime;
    bool port_closed = false;
    while (stop_requested == 0) {
        double now = Monotonic();
        hayes.Advance(now);
        output.Flush(now, options.modem.utc_minus_monotonic);
        if (now >= end) {
            log.Line(now, "lifetime over");
            break;
        }
        const double next = std::min({hayes.NextEvent(), output.NextDue(), end});
        const double wait = std::max(0.0, next - now);
        const timespec timeout{static_cast<time_t>(wait), static_cast<long>((wait - std::floor(wait)) * 1e9)};
        pollfd fd{master, POLLIN, 0};
        if (ppoll(&fd, 1, &timeout, nullptr) < 0) continue;
        now = Monotonic();
        if ((fd.revents & POLLIN) != 0) {
            char buffer[256];
            const ssize_t n = read(master, buffer, sizeof buffer);
            if (n > 0) {
                const std::string bytes(buffer, static_cast<size_t>(n));
                log.Line(now, "< " + wire::Printable(bytes));
                for (char c : bytes) hayes.Receive(c, now);
            }
        }
        // The computer closed the port: the session is over, unless asked to stay.
        if ((fd.revents & POLLHUP) != 0 && (fd.revents & POLLIN) == 0) {
            if (!port_closed) log.Line(now, "port closed");
            port_closed = true;
            if (!options.stay) break;
            // Nothing more comes until the port is opened again; do not spin on the hang-up.
            poll(nullptr, 0, 20);
        } else if ((fd.revents & POLLIN) != 0) {
            port_closed = false;
        }
    }
    RemoveLink(options.link, slave);
    close(master);
    return 0;
}

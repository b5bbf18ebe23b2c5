// The emulator's run loop: bytes and port changes from the computer into the
// modem, the modem's bytes out to the computer, and the waits in between.
#include "emulator.h"

#include <poll.h>
#include <sched.h>
#include <signal.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cmath>
#include <csignal>
#include <cstdio>
#include <cstring>
#include <ctime>
#include <limits>
#include <string>

#include "emulator_log.h"
#include "hayes_modem.h"
#include "monotonic.h"
#include "port_link.h"
#include "printable.h"
#include "pseudo_terminal.h"

namespace modem {
namespace {

volatile std::sig_atomic_t stop_requested = 0;
extern "C" void RequestStop(int) { stop_requested = 1; }

void StopOnSignals() {
    struct sigaction action{};
    action.sa_handler = RequestStop;
    sigemptyset(&action.sa_mask);
    for (int number : {SIGINT, SIGTERM, SIGHUP}) sigaction(number, &action, nullptr);
}

// The machine's UTC, seconds since 1970.
double RealUtc() {
    timespec now{};
    clock_gettime(CLOCK_REALTIME, &now);
    return static_cast<double>(now.tv_sec) + static_cast<double>(now.tv_nsec) / 1e9;
}

// The modem, its pseudo-terminal and its log, and what the emulator knows of the port.
class Emulator {
public:
    Emulator(const EmulatorOptions& options, PseudoTerminal& port, double start)
        : options_(options),
          port_(port),
          log_(options.log),
          hayes_(
              options.modem, [this](const Delivery& delivery) { Write(delivery); },
              [this](double at, const std::string& text) { log_.Line(at, text); }),
          end_(start + options.lifetime) {
        log_.Line(start, "ready " + options_.link + " -> " + port_.SlaveName());
        log_.Line(start, "seed " + std::to_string(options_.modem.impairments.seed));
        LogRelation(start);
    }

    // Until the call is over, the lifetime is, or a signal asks to stop.
    void Run() {
        while (stop_requested == 0) {
            const double now = logs::MonotonicSeconds();
            const Look look = port_open_ ? LookAtOpenPort(now) : LookAtClosedPort(now);
            if (look == Look::kEnd) return;
            if (look == Look::kAgain) continue;
            hayes_.Advance(now);
            LogRelation(now);
            if (now >= end_) {
                log_.Line(now, "lifetime over");
                return;
            }
            WaitForNextEvent(now);
        }
    }

private:
    // What follows a look at the port.
    enum class Look {
        kOn,     // the modem's turn
        kAgain,  // the port was opened: look again, for the bytes that came with the open
        kEnd,    // the computer closed the port and the emulator is not asked to stay
    };

    Look LookAtOpenPort(double now) {
        // The bytes first, then what was done to the port: bytes read before a close came before it,
        // unless the port was opened again since, when they may be the next program's. The speed
        // after the bytes too, since a program sets it before it writes.
        std::string bytes = port_.Read();
        const PseudoTerminal::Changes changes = port_.TakeChanges(true);
        FollowSpeed(now);
        // The master's hang-up as well, for a close whose notice went with another's.
        if (!changes.closed && !port_.Closed()) {
            TakeBytes(bytes, now);
            return Look::kOn;
        }
        bool reopened = changes.opened;
        if (!reopened) {
            TakeBytes(bytes, now);
            // And what came between that read and the close, unless somebody opened the port since.
            bytes = port_.Read();
            reopened = port_.TakeChanges(false).opened;
            if (!reopened) {
                TakeBytes(bytes, now);
                bytes.clear();
            }
        }
        // The computer closed the port: the call is over, unless asked to stay.
        log_.Line(now, "port closed");
        port_open_ = false;
        hayes_.PortClosed(now);
        if (!options_.stay) return Look::kEnd;
        if (port_.DiscardUnread()) reopened = true;
        if (reopened) PortOpened(now, bytes);
        return Look::kAgain;
    }

    Look LookAtClosedPort(double now) {
        // The open is taken before any byte that follows it, so that the first command is answered.
        if (!port_.TakeChanges(false).opened) return Look::kOn;
        PortOpened(now, "");
        return Look::kAgain;
    }

    // carried: bytes of the program that opened the port, read before its open was known.
    void PortOpened(double now, const std::string& carried) {
        log_.Line(now, "port opened");
        port_open_ = true;
        FollowSpeed(now);
        hayes_.PortOpened(now);
        TakeBytes(carried, now);
    }

    void TakeBytes(const std::string& bytes, double now) {
        if (bytes.empty()) return;
        log_.Line(now, "< " + logs::Printable(bytes));
        for (char byte : bytes) hayes_.Receive(byte, now);
    }

    // The echo and result codes go at the speed the computer set on the port, read again at every wake.
    void FollowSpeed(double now) {
        const double current = port_.CharacterTime();
        if (current <= 0 || current == character_time_) return;
        character_time_ = current;
        hayes_.PortCharacterTime(current);
        char text[64];
        std::snprintf(text, sizeof text, "port speed %.0f characters a second", 1.0 / current);
        log_.Line(now, text);
    }

    // The relation of the service's UTC to the monotonic clock, again whenever a leap second changes it.
    void LogRelation(double now) {
        const double relation = hayes_.UtcMinusMonotonic(now);
        if (relation == utc_minus_monotonic_) return;
        utc_minus_monotonic_ = relation;
        char text[64];
        std::snprintf(text, sizeof text, "utc-minus-monotonic %.6f", relation);
        log_.Line(now, text);
    }

    // Writes what arrives at the computer to the pseudo-terminal, and logs it.
    void Write(const Delivery& delivery) {
        const double at = logs::MonotonicSeconds();
        if (!delivery.marker.empty()) log_.Line(at, "marker " + delivery.marker);
        if (!delivery.piece.empty()) log_.Line(at, "> " + logs::Printable(delivery.piece));
        const ssize_t written = write(port_.Master(), delivery.bytes.data(), delivery.bytes.size());
        // A computer that does not read loses what overruns its buffer, as from a real line.
        if (written < static_cast<ssize_t>(delivery.bytes.size())) {
            const size_t lost = delivery.bytes.size() - static_cast<size_t>(std::max<ssize_t>(written, 0));
            log_.Line(at, "overrun: " + std::to_string(lost) + " bytes lost");
        }
    }

    // Wakes for the modem, for the computer (its bytes, or the port opened or closed), and
    // at least once a second for the leap second's log line. Once the port is closed, the
    // master says no more than that it hangs up, and the watch tells of the next open.
    void WaitForNextEvent(double now) {
        const double next = std::min({hayes_.NextEvent(), end_, std::floor(now) + 1.0});
        const double wait = std::max(0.0, next - now);
        const timespec timeout{static_cast<time_t>(wait), static_cast<long>((wait - std::floor(wait)) * 1e9)};
        pollfd watched[] = {{port_open_ ? port_.Master() : -1, POLLIN, 0}, {port_.Watch(), POLLIN, 0}};
        ppoll(watched, 2, &timeout, nullptr);
    }

    const EmulatorOptions& options_;
    PseudoTerminal& port_;
    EmulatorLog log_;
    HayesModem hayes_;
    const double end_;                // monotonic second at which the lifetime is over
    bool port_open_ = false;          // until the computer opens it
    double character_time_ = 0;       // at the port's speed, as last read; 0 before
    double utc_minus_monotonic_ = std::numeric_limits<double>::quiet_NaN();  // as last logged
};

// The emulator stamps the computer's bytes when it reads them: on a loaded machine a late read would
// lengthen the round trips it measures, which a far end elsewhere never sees.
void RaisePriority() {
    sched_param priority{};
    priority.sched_priority = 10;
    if (sched_setscheduler(0, SCHED_FIFO, &priority) != 0) {
        std::fprintf(stderr, "verevo-modem: --realtime: %s; running at the usual priority\n", std::strerror(errno));
    }
}

}  // namespace

int RunEmulator(EmulatorOptions options) {
    if (options.realtime) RaisePriority();
    const double start = logs::MonotonicSeconds();
    const double utc_at_start = options.utc ? static_cast<double>(*options.utc) : RealUtc();
    options.modem.utc_minus_monotonic = utc_at_start - start;
    options.modem.leap_month_of = static_cast<int64_t>(std::floor(utc_at_start));
    // Without --seed, a run's bit errors and jitter differ from the last; the log gives the seed to repeat it.
    if (!options.seeded) options.modem.impairments.seed = static_cast<uint64_t>(RealUtc() * 1e6);

    PseudoTerminal port;
    if (!port.Valid()) {
        std::fprintf(stderr, "verevo-modem: no pseudo-terminal: %s\n", std::strerror(errno));
        return 1;
    }
    if (!MakeLink(options.link, port.SlaveName())) return 1;
    StopOnSignals();
    {
        Emulator emulator(options, port, start);
        std::fprintf(stderr, "verevo-modem: %s -> %s\n", options.link.c_str(), port.SlaveName().c_str());
        emulator.Run();
        RemoveLink(options.link, port.SlaveName());
    }
    return 0;
}

}  // namespace modem

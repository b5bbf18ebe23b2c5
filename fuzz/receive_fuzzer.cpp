// Arbitrary bytes from the serial peer during a whole call on the simulated
// machine. The first byte picks the zone digit and the season, the second the
// size of each read, the third the markers the call takes (VEREVO_SAMPLES, 1
// to 3) and, with its top bit, reads at the line's own pace (a read's bytes
// take their character times) instead of one read each 10 ms; the rest
// arrives after the dial command. Every run must end through one of the
// program's own end paths; every sample the call took must come from a fresh
// marker of a valid line agreeing with an earlier one by this target's own
// reckoning, with the offset that reckoning gives (moved by whole seconds
// when the chain passed a leap second after it); and a clock that was set
// got its time and date both, once, at the last of its markers (or at the
// deadline, when it had fewer), stepped by their median.
#include <algorithm>
#include <cmath>
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string>
#include <vector>

#include "platform.h"
#include "main_sequence.h"
#include "reckoning.h"
#include "run.h"
#include "simulated.h"

namespace sim = platform::simulated;

namespace {

constexpr double kCharacter = 10.0 / 1200.0;
constexpr double kFirstReadAt = 2.0;  // after the dial command
constexpr int kLastMarkerBy = 45;     // seconds from the start after which one sample is enough

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    if (size < 3) return 0;
    const bool summer = (data[0] & 0x80) != 0;
    const int zone_digit = data[0] % 10;
    const std::string tz = std::string("Z") + static_cast<char>('0' + zone_digit);
    const size_t chunk = 1 + data[1] % 64;
    const int samples = 1 + (data[2] & 0x7F) % 3;
    const double spacing = (data[2] & 0x80) != 0 ? kCharacter * static_cast<double>(chunk) : 0.01;
    const std::string stream(reinterpret_cast<const char*>(data) + 3, size - 3);

    sim::Reset(summer ? "07-04-1993" : "01-15-1993", "12:00:00");
    const double clock_start = summer ? reckoning::LocalSeconds(1993, 7, 4, 12 * 3600)
                                      : reckoning::LocalSeconds(1993, 1, 15, 12 * 3600);
    sim::SetEnvironment("TZ", tz);
    sim::SetEnvironment("KXPATH", "C:\\KX");
    sim::SetEnvironment("VEREVO_SAMPLES", std::to_string(samples));
    sim::AddFile("C:\\KX\\KX.CNF", "COM1\r\nMI ATZ|\r\nTL 0\r\n");
    sim::PeerReply("ATZ\r", "OK\r\n");
    // Each read's bytes reach the program together when the read arrives.
    std::vector<reckoning::Arrival> arrivals(stream.size());
    double at = kFirstReadAt;
    for (size_t first = 0; first < stream.size(); first += chunk, at += spacing) {
        const size_t count = std::min(chunk, stream.size() - first);
        sim::PeerSend(at, stream.substr(first, count));
        for (size_t i = first; i < first + count; ++i) arrivals[i] = {at, static_cast<int>(first + count - 1 - i)};
    }

    sequence::Run run;
    const int status = sequence::Main(run);
    if (status != 0) std::abort();
    const std::vector<double>& offsets = run.samples.Offsets;
    if (offsets.size() > static_cast<size_t>(samples)) std::abort();
    const std::vector<sim::ClockSetting> settings = sim::ClockSettings();
    // A call short of its markers at the deadline is stepped then, by the time, not at a byte.
    const bool at_deadline = !settings.empty() && offsets.size() < static_cast<size_t>(samples) &&
                             std::fabs(settings[0].at - kLastMarkerBy) < 1e-3;
    // The samples in the order taken, each from a later byte than the one before (matched as early as
    // possible, which leaves the most room for the rest); a setting comes with the last of them.
    const auto explained = [&](int utc_offset) {
        const std::vector<reckoning::Candidate> candidates =
            reckoning::Reckon(stream, arrivals, utc_offset, clock_start);
        const int leaps = reckoning::LeapsWithin(candidates);
        size_t next = 0;
        for (size_t n = 0; n < offsets.size(); ++n) {
            const bool last_set = n + 1 == offsets.size() && !settings.empty() && !at_deadline;
            while (next < stream.size() &&
                   (!reckoning::Explains(candidates, next, offsets[n], leaps) ||
                    (last_set && std::fabs(arrivals[next].at - settings[0].at) > 1e-9))) {
                ++next;
            }
            if (next++ == stream.size()) return false;
        }
        return true;
    };
    // Daylight saving is decided once, by the date of the service's first line, which may lie in either
    // season whatever the clock's: every sample is of one of the two offsets the zone can have.
    if (!explained(zone_digit) && !explained(zone_digit - 1)) std::abort();
    if (settings.empty()) return 0;
    // One step, at the last marker, by the median.
    if (settings.size() != 1 || offsets.empty()) std::abort();
    const double last_arrival = settings[0].at;
    if (offsets.size() != static_cast<size_t>(samples) && last_arrival < kLastMarkerBy - 0.001) std::abort();
    const double wanted = clock_start + last_arrival + reckoning::MedianOf(offsets);
    if (!reckoning::ShowsLocalTime(settings[0].date, settings[0].time, wanted)) std::abort();
    return 0;
}

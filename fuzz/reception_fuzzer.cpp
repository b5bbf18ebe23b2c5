// Arbitrary bytes through the call loop's receive path alone, one byte a pass
// at arrival times the input sets, with no modem dialogue around it, so that
// reception and its checks get most of the time. The first byte gives the
// zone's hours from UTC (-12 to 12), the second the markers the call takes
// (1 to 3) and how many bytes arrive together (1 to 8), the third the time
// from one byte to the next (its value / 128 character times at 1200 bit/s);
// in the rest, 0xFF n is a pause of 2n ms before the next byte. Every sample
// the program takes must come from a fresh marker of a valid line that
// agrees with an earlier one by this target's own reckoning, with the offset
// that reckoning gives; a call that has its markers steps the clock by their
// median; nothing is thrown but the refusal of a step to a day the clock
// cannot take.
#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <optional>
#include <string>
#include <vector>

#include "clock_setting.h"
#include "configuration.h"
#include "modem_dialogue.h"
#include "platform.h"
#include "reckoning.h"
#include "run.h"
#include "simulated.h"

namespace sim = platform::simulated;

namespace {

constexpr double kCharacter = 10.0 / 1200.0;
constexpr unsigned char kPause = 0xFF;
constexpr double kPauseUnit = 0.002;
constexpr double kFirstByteAt = 1.0;
constexpr int kLastMarkerBy = 45;  // seconds from the start after which one sample is enough

struct Group {
    double at;
    size_t first;
    size_t count;
};

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    if (size < 3) return 0;
    const int utc_offset = data[0] % 25 - 12;
    const int samples = 1 + data[1] % 3;
    const size_t together = 1 + (data[1] / 3) % 8;
    const double period = kCharacter * data[2] / 128.0;

    // The stream and when each byte arrives: a group arrives with its last byte.
    std::string stream;
    std::vector<double> times;
    double at = kFirstByteAt;
    for (size_t i = 3; i < size; ++i) {
        if (data[i] == kPause) {
            if (++i < size) at += kPauseUnit * data[i];
            continue;
        }
        at += period;
        stream += static_cast<char>(data[i]);
        times.push_back(at);
    }
    std::vector<Group> groups;
    std::vector<reckoning::Arrival> arrivals(stream.size());
    for (size_t first = 0; first < stream.size(); first += together) {
        const size_t count = std::min(together, stream.size() - first);
        groups.push_back({times[first + count - 1], first, count});
        for (size_t i = first; i < first + count; ++i) {
            arrivals[i] = {groups.back().at, static_cast<int>(first + count - 1 - i)};
        }
    }

    sim::Reset("07-04-1993", "12:00:00");
    sim::SetTracing(false);
    const double clock_start = reckoning::LocalSeconds(1993, 7, 4, 12 * 3600);
    // Reckoned only for a run that takes a sample: most runs take none.
    std::optional<std::vector<reckoning::Candidate>> candidates;

    sequence::Run state;
    state.zone.UtcOffset = static_cast<int16_t>(utc_offset);
    state.samples.Samples = static_cast<int16_t>(samples);
    state.dialogue.StartTime = platform::MonotonicSeconds();
    platform::SerialOpen(sequence::PortSettingsOf("COM1"));

    // Each byte goes through the receive step's own handling as its group arrives, without the simulated
    // port's queue in between: the port stays open for the echoes.
    const double start = platform::MonotonicSeconds();
    std::optional<sequence::CallOutcome> outcome;
    for (const Group& group : groups) {
        if (start + group.at > platform::MonotonicSeconds()) platform::SleepUntil(start + group.at);
        for (size_t i = group.first; i < group.first + group.count && !outcome; ++i) {
            const size_t taken = state.samples.Offsets.size();
            sequence::Received(state.reception.bytes, stream[i], arrivals[i].backlog);
            outcome = sequence::CallByteHandling(state);
            if (state.samples.Offsets.size() == taken) continue;
            // One more, or the first of a new frame when the service's time or the clock jumped.
            if (state.samples.Offsets.size() != taken + 1 && state.samples.Offsets.size() != 1) std::abort();
            if (!candidates) candidates = reckoning::Reckon(stream, arrivals, utc_offset, clock_start);
            if (!reckoning::Explains(*candidates, i, state.samples.Offsets.back(), 0)) std::abort();
        }
        if (outcome) break;
    }
    if (outcome != sequence::CallOutcome::kClockSet) {
        // Short of its markers, or ended by a failure result of the modem: never with all of them.
        if (state.samples.Offsets.size() >= static_cast<size_t>(samples)) std::abort();
        return 0;
    }
    const double now = sim::Now();
    if (state.samples.Offsets.size() != static_cast<size_t>(samples) && now < kLastMarkerBy - 0.001) std::abort();
    const double wanted = clock_start + now + reckoning::MedianOf(state.samples.Offsets);
    try {
        sequence::ClockSettingAndReport(state.samples, state.before, state.RunOutcome);
    } catch (const platform::Fault&) {
        // Refused, the time to set on a day the clock cannot take: then nothing at all is set.
        if (!sim::ClockSettings().empty() || reckoning::Settable(wanted)) std::abort();
        return 0;
    }
    const std::vector<sim::ClockSetting> settings = sim::ClockSettings();
    if (settings.size() != 1) std::abort();
    if (!reckoning::ShowsLocalTime(settings[0].date, settings[0].time, wanted)) std::abort();
    return 0;
}

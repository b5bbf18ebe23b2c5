// Arbitrary bytes through the call loop's receive path alone, one byte a pass
// at arrival times the input sets, with no modem dialogue around it, so that
// reception and its checks get most of the time. The first byte gives the
// zone's hours west of UTC (-12 to 12), in which the clock starts at noon, the second the markers the call takes
// (1, 2, 3 or 8) and how many bytes arrive together (1 to 8), the third the time
// from one byte to the next (its value / 128 character times at 1200 bit/s);
// in the rest, 0xFF n is a pause of 2n ms before the next byte.
//
// The program's samples and its step, as the values it keeps, are judged by
// this target's own reckoning: every sample must be one the stream allows,
// with the offset the reckoning gives; the call stops taking them once a
// frame surely holds as many as it wants, and not before one may (or the
// deadline); the clock is stepped by the estimate of a frame that holds a
// majority and at least three (or as many as wanted), or nothing is set when
// surely none does; and a stream with no damage that holds enough agreeing
// markers sets the clock from exactly the markers it must.
#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <iterator>
#include <optional>
#include <string>
#include <vector>

#include "clock_setting.h"
#include "configuration.h"
#include "judgement.h"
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
constexpr double kLastMarkerBy = 45.0;  // seconds from the start after which any sample is enough
constexpr double kTimeSlack = 0.001;    // room for the program's own reading of the time
// Few markers keep the inputs short; eight, the default, lets frames disagree with no majority.
constexpr int kSamplesWanted[] = {1, 2, 3, 8};

struct Group {
    double at;
    size_t first;
    size_t count;
};

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    if (size < 3) return 0;
    const int utc_offset = data[0] % 25 - 12;
    const int samples = kSamplesWanted[data[1] % std::size(kSamplesWanted)];
    const size_t together = 1 + (data[1] / std::size(kSamplesWanted)) % 8;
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
    sim::SetEnvironment("TZ", "ZZZ" + std::to_string(utc_offset));
    // The clock keeps UTC: noon local, west of UTC by the zone's hours.
    const reckoning::Setting setting{reckoning::LocalSeconds(1993, 7, 4, 12 * 3600) + utc_offset * 3600.0};

    sequence::Run state;
    state.samples.Samples = static_cast<int16_t>(samples);
    state.dialogue.StartTime = platform::MonotonicSeconds();
    platform::SerialPort port;
    port.Open(sequence::PortSettingsOf("COM1"));

    // Each byte goes through the receive step's own handling as its group arrives, without the simulated
    // port's queue in between: the port stays open for the echoes.
    const double start = platform::MonotonicSeconds();
    std::optional<sequence::CallOutcome> outcome;
    size_t stop = stream.size();  // the byte at which the call loop ended
    for (const Group& group : groups) {
        if (start + group.at > platform::MonotonicSeconds()) platform::SleepUntil(start + group.at);
        for (size_t i = group.first; i < group.first + group.count && !outcome; ++i) {
            sequence::Received(state.reception.bytes, stream[i], arrivals[i].backlog);
            outcome = sequence::CallByteHandling(state, port);
            if (outcome) stop = i;
        }
        if (outcome) break;
    }
    const double stopped_at = platform::MonotonicSeconds() - start;  // as the arrivals count
    const bool has_its_markers = outcome == sequence::CallOutcome::kClockSet;
    bool refused = false;
    std::optional<sequence::CallEstimate> estimate;
    if (has_its_markers) estimate = sequence::CallConsensus(state.samples, state.RunOutcome);
    if (estimate) {
        try {
            sequence::ClockSettingAndReport(state.samples, *estimate, state.before, state.RunOutcome);
        } catch (const platform::Fault&) {
            refused = true;  // the time to set falls on a day the clock cannot take
        }
    }

    const reckoning::Told told = reckoning::ToldOf(state.samples, estimate, has_its_markers && !estimate);
    const std::optional<std::vector<reckoning::Possible>> clean =
        reckoning::CleanSamples(stream, arrivals, setting, samples, kLastMarkerBy - kTimeSlack);
    if (told.samples.empty() && !clean) {
        // Nothing taken: no step, and no stop for the markers.
        if (has_its_markers || !sim::ClockSettings().empty()) std::abort();
        return 0;
    }
    const reckoning::Reckoning reckoned = reckoning::Reckon(stream, arrivals, setting);
    const std::optional<std::vector<reckoning::Possible>> taken = reckoning::MatchSamples(told, reckoned.possible);
    if (!taken || (!taken->empty() && taken->back().taken > stop)) std::abort();
    const bool leap = reckoned.may_pass_leap;

    // The markers it must take from a stream with no damage, and then the step.
    if (clean) {
        if (told.samples.size() < clean->size()) std::abort();
        for (size_t n = 0; n < clean->size(); ++n) {
            if ((*taken)[n].index != (*clean)[n].index) std::abort();
        }
        if (!has_its_markers || stop != clean->back().taken) std::abort();
    }
    // The stop: as soon as a frame surely holds the markers wanted, or at the deadline with any; never before
    // a frame may hold them, or before the deadline.
    if (!reckoning::StoppedInTime(told, samples, leap)) std::abort();
    const bool deadline_passed = stopped_at >= kLastMarkerBy - kTimeSlack;
    // Samples that were dropped when '#' markers came are no markers to stop at.
    for (size_t i = 0; i < stop && taken->size() > told.kept_from; ++i) {
        if (arrivals[i].at >= kLastMarkerBy + kTimeSlack && (*taken)[told.kept_from].taken <= i) std::abort();
    }
    if (has_its_markers && !deadline_passed && !reckoning::MayHaveItsMarkers(reckoning::Kept(told), samples, leap)) std::abort();
    if (!has_its_markers) {
        if (!sim::ClockSettings().empty() || told.estimate || told.no_time_set) std::abort();
        return 0;
    }

    const std::vector<sim::ClockSetting> settings = sim::ClockSettings();
    if (told.no_time_set) {
        if (!settings.empty() || told.estimate || clean || !reckoning::NoConsensusAgrees(told, samples, leap)) {
            std::abort();
        }
        return 0;
    }
    if (!reckoning::StepAgrees(told, samples, leap)) std::abort();
    const double wanted = setting.clock_start + stopped_at + *told.estimate;
    if (refused) {
        // Refused, the time to set on a day the clock cannot take: then nothing at all is set.
        if (!settings.empty() || reckoning::Settable(wanted)) std::abort();
        return 0;
    }
    // One step, at the stop: every write of it at that moment, the last showing the time.
    if (settings.empty()) std::abort();
    for (const sim::ClockSetting& setting_written : settings) {
        if (setting_written.at != settings.front().at) std::abort();
    }
    if (!reckoning::ShowsLocalTime(settings.back().date, settings.back().time, reckoning::LocalOf(wanted))) {
        std::abort();
    }
    return 0;
}

// Arbitrary bytes from the serial peer during a whole call on the simulated
// machine. The first byte picks the zone digit and the season, the second the
// size of each read, the third the markers the call takes (VEREVO_SAMPLES, 1,
// 2, 3 or 8) and, with its top bit, reads at the line's own pace (a read's bytes
// take their character times) instead of one read each 10 ms; the rest
// arrives after the dial command. Every run must end through one of the
// program's own end paths.
//
// The program's samples and its step, as the values its run keeps, are
// judged by this target's own reckoning: every sample must be one the stream allows,
// with the offset the reckoning gives; no sample after a frame surely held as
// many as wanted; a step only at the last of them (or at the deadline), once,
// by the estimate of a frame that holds a majority and at least three (or as
// many as wanted); nothing set only when surely no frame does; and a stream
// with no damage that holds enough agreeing markers sets the clock from
// exactly the markers it must.
#include <algorithm>
#include <cmath>
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <iterator>
#include <string>
#include <vector>

#include "judgement.h"
#include "main_sequence.h"
#include "platform.h"
#include "reckoning.h"
#include "simulated.h"

namespace sim = platform::simulated;

namespace {

constexpr double kCharacter = 10.0 / 1200.0;
constexpr double kFirstReadAt = 2.0;    // after the dial command
constexpr double kLastMarkerBy = 45.0;  // seconds from the start after which any sample is enough
constexpr double kTimeSlack = 0.001;    // room for the program's own reading of the time
// Few markers keep the inputs short; eight, the default, lets frames disagree with no majority.
constexpr int kSamplesWanted[] = {1, 2, 3, 8};

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    if (size < 3) return 0;
    const bool summer = (data[0] & 0x80) != 0;
    const int zone_digit = data[0] % 10;
    // Hours west of UTC, and daylight saving from the first Sunday of April to the last of October.
    const std::string tz = "ZZZ" + std::to_string(zone_digit) + "ZZD,M4.1.0,M10.5.0";
    const size_t chunk = 1 + data[1] % 64;
    const int samples = kSamplesWanted[(data[2] & 0x7F) % std::size(kSamplesWanted)];
    const double spacing = (data[2] & 0x80) != 0 ? kCharacter * static_cast<double>(chunk) : 0.01;
    const std::string stream(reinterpret_cast<const char*>(data) + 3, size - 3);

    sim::Reset(summer ? "07-04-1993" : "01-15-1993", "12:00:00");
    // The clock keeps UTC and starts at noon local; the zone shows it, and no line of the service changes that.
    const int hours_west = zone_digit - (summer ? 1 : 0);
    const reckoning::Setting setting{(summer ? reckoning::LocalSeconds(1993, 7, 4, 12 * 3600)
                                             : reckoning::LocalSeconds(1993, 1, 15, 12 * 3600)) +
                                     hours_west * 3600.0};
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
    if (sequence::Main(run) != 0) std::abort();

    const reckoning::Told told = reckoning::ToldOf(run.samples, run.Estimate, run.NoConsensus);
    const std::vector<sim::ClockSetting> settings = sim::ClockSettings();
    const reckoning::Reckoning reckoned = reckoning::Reckon(stream, arrivals, setting);
    const std::optional<std::vector<reckoning::Possible>> taken = reckoning::MatchSamples(told, reckoned.possible);
    const std::optional<std::vector<reckoning::Possible>> clean =
        reckoning::CleanSamples(stream, arrivals, setting, samples, kLastMarkerBy - kTimeSlack);
    if (told.samples.empty() && !clean) {
        if (!settings.empty() || told.estimate || told.no_time_set) std::abort();
        return 0;
    }
    if (!taken) std::abort();
    const bool leap = reckoned.may_pass_leap;
    if (clean) {
        if (told.samples.size() != clean->size() || settings.empty()) std::abort();
        for (size_t n = 0; n < clean->size(); ++n) {
            if ((*taken)[n].index != (*clean)[n].index) std::abort();
        }
    }
    if (!reckoning::StoppedInTime(told, samples, leap)) std::abort();

    if (told.no_time_set) {
        if (!settings.empty() || told.estimate || !reckoning::NoConsensusAgrees(told, samples, leap)) std::abort();
        return 0;
    }
    if (settings.empty()) {
        // The call ended otherwise (a result of the modem, the line lost): never with a frame of its markers.
        if (told.estimate || reckoning::SurelyHaveItsMarkers(reckoning::Kept(told), samples, leap)) std::abort();
        return 0;
    }
    // One step, at the last marker or at the deadline, by the estimate of a frame of the consensus.
    const double set_at = settings.front().at;
    for (const sim::ClockSetting& setting_written : settings) {
        if (setting_written.at != set_at) std::abort();
    }
    const bool at_last_marker = !taken->empty() && std::fabs(set_at - arrivals[taken->back().taken].at) < 1e-9;
    if (!at_last_marker && set_at < kLastMarkerBy - kTimeSlack) std::abort();
    if (at_last_marker && set_at < kLastMarkerBy - kTimeSlack &&
        !reckoning::MayHaveItsMarkers(reckoning::Kept(told), samples, leap)) {
        std::abort();
    }
    if (!reckoning::StepAgrees(told, samples, leap)) std::abort();
    if (!reckoning::ShowsLocalTime(settings.back().date, settings.back().time,
                                   reckoning::LocalOf(setting.clock_start + set_at + *told.estimate))) {
        std::abort();
    }
    return 0;
}

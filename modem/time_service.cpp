// The time service's lines, markers, noise, bit errors, jitter and loop-back calibration.
#include "time_service.h"

#include <algorithm>
#include <bit>
#include <cmath>
#include <cstdio>

#include "printable.h"
#include "civil_time.h"
#include "usno_writer.h"

namespace modem {
namespace {

constexpr double kHeaderPause = 1.0;       // silence between a call's header and its first line
constexpr double kNoiseAfter = 0.05;       // noise follows a marker after this long
// How long after a marker leaves an echo of it still counts. NIST does not say;
// half a second measures any line delay up to about 240 ms.
constexpr double kEchoWindow = 0.5;
constexpr size_t kEchoesToCalibrate = 3;

int FlippedBits(const std::string& meant, const std::string& crossed) {
    int flipped = 0;
    for (size_t i = 0; i < meant.size(); ++i) {
        flipped += std::popcount(static_cast<unsigned char>(meant[i] ^ crossed[i]));
    }
    return flipped;
}

}  // namespace

TimeService::TimeService(const ServiceWriter& writer, const TimeServiceOptions& options, const ServiceClock& clock,
                         uint32_t noise_seed, Send send, Note note)
    : writer_(writer),
      options_(options),
      clock_(clock),
      noise_(noise_seed),
      impairments_(options.impairments),
      send_(std::move(send)),
      note_(std::move(note)),
      advance_(writer.AssumedAdvance()) {}

double TimeService::NominalMarkerAt() const {
    // A far end told to send this line's marker early sends the whole line early with it.
    const double second = clock_.MonotonicOf(next_tick_) - impairments_.EarlyBy(call_lines_ + (line_sent_ ? 0 : 1));
    const double advance = line_sent_ ? line_advance_ : advance_;
    return writer_.MarkerDueAt(second, advance, options_.character_time);
}

double TimeService::MarkerSendAt() const {
    if (!line_sent_) return NominalMarkerAt();
    return std::max(NominalMarkerAt() + marker_shift_, line_end_);
}

double TimeService::LineSendAt() const {
    return writer_.LineDueAt(clock_.MonotonicOf(next_tick_), NominalMarkerAt(), options_.character_time);
}

void TimeService::ResetLoopback() {
    advance_ = writer_.AssumedAdvance();
    calibrated_ = false;
    awaiting_echo_ = false;
    round_trips_.clear();
}

void TimeService::Start(double now, bool new_call) {
    double ready = now;
    if (new_call && writer_.MeasuresLine()) ResetLoopback();
    if (new_call) call_lines_ = 0;
    const std::string header = new_call ? writer_.CallHeader() : std::string();
    if (!header.empty()) {
        Transmit(header, now);
        ready = now + static_cast<double>(header.size()) * options_.character_time + kHeaderPause;
    }
    // The first line begins to leave no sooner than ready.
    line_sent_ = false;
    const double lead = clock_.MonotonicOf(next_tick_) - LineSendAt();
    next_tick_ = clock_.TickAt(ready + lead) + 1;
}

void TimeService::SendLine() {
    const int64_t tick = next_tick_;
    const UtcSecond label = clock_.LabelOf(tick);
    const double at = LineSendAt();
    line_advance_ = advance_;
    line_marker_ = writer_.Marker(calibrated_);
    marker_shift_ = impairments_.MarkerShift();
    const std::string text = writer_.LineText({tick, label, clock_, line_advance_, line_marker_});
    const std::string spoilt = impairments_.SpoilLine(text);
    if (spoilt != text) note_(at, "spoilt line: " + logs::Printable(text) + " sent as " + logs::Printable(spoilt));
    Transmit(spoilt, at);
    line_end_ = at + static_cast<double>(text.size()) * options_.character_time;
    line_sent_ = true;
    ++lines_sent_;
    ++call_lines_;
}

void TimeService::SendMarker() {
    const UtcSecond label = clock_.LabelOf(next_tick_);
    const double at = MarkerSendAt();
    const std::string what =
        UsnoLine(label) + " " + line_marker_ + " utc " + UtcText(label) + writer_.AdvanceNote(line_advance_);
    if (writer_.MeasuresLine()) {
        if (awaiting_echo_) round_trips_.clear();  // the last marker came back unechoed: no longer in a row
        awaiting_echo_ = options_.loopback;
        echo_from_ = writer_.EchoTimedFrom(at, options_.character_time);
    }
    // The log's marker line is stamped at the arrival of the byte on time, the marker or the CR after it.
    const std::string marker_and_line_end = line_marker_ + std::string("\r\n");
    const size_t on_time = writer_.OnTimeByte();
    if (on_time > 0) Transmit(marker_and_line_end.substr(0, on_time), at);
    Transmit(marker_and_line_end.substr(on_time, 1), at, what);
    Transmit(marker_and_line_end.substr(on_time + 1), at);
    if (options_.noise) {
        // Anything but the markers and the letters of "UTC".
        std::string noise;
        std::uniform_int_distribution<int> length(3, 12), value(1, 255);
        for (int left = length(noise_); left > 0; --left) {
            char byte;
            do byte = static_cast<char>(value(noise_));
            while (byte == '*' || byte == '#' || byte == 'U' || byte == 'T' || byte == 'C');
            noise += byte;
        }
        Transmit(noise, at + kNoiseAfter);
    }
    ++next_tick_;
    line_sent_ = false;
}

void TimeService::Transmit(const std::string& bytes, double send_at, const std::string& marker) {
    const std::string crossed = impairments_.Corrupt(bytes);
    if (crossed != bytes) {
        note_(send_at, "bit errors: " + std::to_string(FlippedBits(bytes, crossed)) + " flipped in " +
                           logs::Printable(bytes) + " sent as " + logs::Printable(crossed));
    }
    send_(crossed, send_at, marker);
}

void TimeService::Advance(double now) {
    if (!line_sent_ && now >= LineSendAt()) SendLine();
    if (line_sent_ && now >= MarkerSendAt()) SendMarker();
}

double TimeService::NextEvent() const { return line_sent_ ? MarkerSendAt() : LineSendAt(); }

void TimeService::Receive(char byte, double at) {
    if (!writer_.MeasuresLine() || !awaiting_echo_ || (byte != '*' && byte != '#')) return;
    const double round_trip = at - echo_from_;
    if (round_trip < 0 || round_trip > kEchoWindow) return;
    awaiting_echo_ = false;
    round_trips_.push_back(round_trip);
    if (round_trips_.size() > kEchoesToCalibrate) round_trips_.pop_front();
    if (round_trips_.size() < kEchoesToCalibrate) return;
    double sum = 0;
    for (double each : round_trips_) sum += each;
    advance_ = sum / static_cast<double>(round_trips_.size()) / 2.0;
    calibrated_ = true;
    char text[96];
    std::snprintf(text, sizeof text, "loop-back: round trip %.6f s, advance %.6f s", round_trip, advance_);
    note_(at, text);
}

}  // namespace modem

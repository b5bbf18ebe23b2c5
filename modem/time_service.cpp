// The time service's lines, markers, noise, bit errors, jitter and loop-back calibration.
#include "time_service.h"

#include <algorithm>
#include <bit>
#include <cmath>
#include <cstdio>

#include "acts_writer.h"
#include "europe_writer.h"
#include "printable.h"
#include "civil_time.h"
#include "usno_writer.h"

namespace modem {
namespace {

constexpr double kLineLead = 0.5;          // a USNO line goes out this long before the second it announces
constexpr double kUsnoMarkerLate = 0.0017; // and its '*' this long after the second
constexpr double kHeaderPause = 1.0;       // ACTS: silence between the header and the first line
constexpr double kNoiseAfter = 0.05;       // noise follows a marker after this long
constexpr size_t kActsToMarker = 49;       // characters of an ACTS line before its marker
constexpr size_t kEuropeToMarker = 77;     // characters of a European line before its marker
constexpr double kEuropeMarkerToOnTime = 2;  // characters from the marker beginning to leave to the CR having left
constexpr double kActsAssumedAdvance = 0.045;
constexpr double kEuropeAssumedAdvance = 0.050;
// How long after a marker leaves an echo of it still counts. NIST does not say;
// half a second measures any line delay up to about 240 ms.
constexpr double kEchoWindow = 0.5;
constexpr size_t kEchoesToCalibrate = 3;
// The text that a European line carries in columns 63-76, one after the other, numbered from 0.
constexpr const char* kEuropeTexts[] = {"", "VE-REVO MODEM", "EMULATED LINE"};
constexpr int kEuropeTextCount = static_cast<int>(std::size(kEuropeTexts));

// UT1 - UTC: a leap second moves it by a whole second; values that show it.
double Dut1(const ServiceClock& clock, int64_t tick) {
    const bool after_leap = tick >= clock.ShiftTick();
    switch (clock.LeapKind()) {
        case Leap::kNone: break;
        case Leap::kInsert: return after_leap ? 0.6 : -0.4;
        case Leap::kDelete: return after_leap ? -0.6 : 0.4;
    }
    return 0.1;
}

double AssumedAdvance(Service service) {
    return service == Service::kEurope ? kEuropeAssumedAdvance : kActsAssumedAdvance;
}

int FlippedBits(const std::string& meant, const std::string& crossed) {
    int flipped = 0;
    for (size_t i = 0; i < meant.size(); ++i) {
        flipped += std::popcount(static_cast<unsigned char>(meant[i] ^ crossed[i]));
    }
    return flipped;
}

}  // namespace

TimeService::TimeService(const TimeServiceOptions& options, const ServiceClock& clock, uint32_t noise_seed, Send send,
                         Note note)
    : options_(options),
      clock_(clock),
      noise_(noise_seed),
      impairments_(options.impairments),
      send_(std::move(send)),
      note_(std::move(note)),
      advance_(AssumedAdvance(options.service)) {}

double TimeService::NominalMarkerAt() const {
    // A far end told to send this line's marker early sends the whole line early with it.
    const double second = clock_.MonotonicOf(next_tick_) - impairments_.EarlyBy(call_lines_ + (line_sent_ ? 0 : 1));
    const double advance = line_sent_ ? line_advance_ : advance_;
    switch (options_.service) {
        case Service::kUsno: break;
        case Service::kActs: return second - advance;
        case Service::kEurope: return second - advance - kEuropeMarkerToOnTime * options_.character_time;
    }
    return second + kUsnoMarkerLate;
}

double TimeService::MarkerSendAt() const {
    if (!line_sent_) return NominalMarkerAt();
    return std::max(NominalMarkerAt() + marker_shift_, line_end_);
}

double TimeService::LineSendAt() const {
    switch (options_.service) {
        case Service::kUsno: break;
        case Service::kActs: return NominalMarkerAt() - static_cast<double>(kActsToMarker) * options_.character_time;
        case Service::kEurope: return NominalMarkerAt() - static_cast<double>(kEuropeToMarker) * options_.character_time;
    }
    return clock_.MonotonicOf(next_tick_) - kLineLead;
}

void TimeService::ResetLoopback() {
    advance_ = AssumedAdvance(options_.service);
    calibrated_ = false;
    awaiting_echo_ = false;
    round_trips_.clear();
}

void TimeService::Start(double now, bool new_call) {
    double ready = now;
    if (new_call && MeasuresLine()) ResetLoopback();
    if (new_call) call_lines_ = 0;
    if (new_call && options_.service == Service::kActs) {
        const std::string header = ActsHeader();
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
    line_marker_ = calibrated_ ? '#' : '*';
    marker_shift_ = impairments_.MarkerShift();
    std::string text;
    switch (options_.service) {
        case Service::kUsno: text = UsnoLine(label) + "\r\n"; break;
        case Service::kActs: {
            ActsFields fields;
            fields.leap_indicator = clock_.LeapIndicator(tick);
            fields.dut1 = Dut1(clock_, tick);
            fields.advance_ms = std::min(999.9, line_advance_ * 1e3);
            fields.marker = line_marker_;
            text = ActsLine(label, fields).substr(0, kActsToMarker);
            break;
        }
        case Service::kEurope: {
            EuropeFields fields;
            fields.dut1 = Dut1(clock_, tick);
            // Announced for the whole month of the leap, its own 23:59:60 included.
            if (clock_.LeapIndicator(tick) != 0 || label.sixtieth) {
                fields.leap = clock_.LeapKind() == Leap::kInsert ? 1 : -1;
            }
            fields.delay_ms = static_cast<int>(std::lround(line_advance_ * 1e3));
            fields.text_number = static_cast<int>(tick % kEuropeTextCount);
            fields.text = kEuropeTexts[fields.text_number];
            fields.marker = line_marker_;
            text = EuropeLine(label, fields).substr(0, kEuropeToMarker);
            break;
        }
    }
    const std::string spoilt = impairments_.SpoilLine(text);
    if (spoilt != text) note_(at, "spoilt line: " + wire::Printable(text) + " sent as " + wire::Printable(spoilt));
    Transmit(spoilt, at);
    line_end_ = at + static_cast<double>(text.size()) * options_.character_time;
    line_sent_ = true;
    ++lines_sent_;
    ++call_lines_;
}

void TimeService::SendMarker() {
    const UtcSecond label = clock_.LabelOf(next_tick_);
    const double at = MarkerSendAt();
    const char marker = options_.service == Service::kUsno ? '*' : line_marker_;
    std::string what = UsnoLine(label) + " " + marker + " utc " + UtcText(label);
    char advance[32];
    if (options_.service == Service::kActs) {
        std::snprintf(advance, sizeof advance, " msadv %05.1f", line_advance_ * 1e3);
        what += advance;
    } else if (options_.service == Service::kEurope) {
        std::snprintf(advance, sizeof advance, " delay %03ld", std::lround(line_advance_ * 1e3));
        what += advance;
    }
    if (MeasuresLine()) {
        if (awaiting_echo_) round_trips_.clear();  // the last marker came back unechoed: no longer in a row
        awaiting_echo_ = options_.loopback;
        // ACTS times the echo from the marker leaving, Europe from its CR having left.
        echo_from_ = options_.service == Service::kActs ? at : at + kEuropeMarkerToOnTime * options_.character_time;
    }
    if (options_.service == Service::kEurope) {
        // The on-time byte is the CR: the log's marker line is stamped at its arrival.
        Transmit(std::string(1, marker), at);
        Transmit("\r", at, what);
        Transmit("\n", at);
    } else {
        Transmit(std::string(1, marker), at, what);
        Transmit("\r\n", at);
    }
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
                           wire::Printable(bytes) + " sent as " + wire::Printable(crossed));
    }
    send_(crossed, send_at, marker);
}

void TimeService::Advance(double now) {
    if (!line_sent_ && now >= LineSendAt()) SendLine();
    if (line_sent_ && now >= MarkerSendAt()) SendMarker();
}

double TimeService::NextEvent() const { return line_sent_ ? MarkerSendAt() : LineSendAt(); }

void TimeService::Receive(char byte, double at) {
    if (!MeasuresLine() || !awaiting_echo_ || (byte != '*' && byte != '#')) return;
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

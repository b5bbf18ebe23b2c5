// The time service's lines, markers, noise and loop-back calibration.
#include "time_service.h"

#include <cmath>
#include <cstdio>
#include <limits>

#include "acts_code.h"
#include "time_code.h"

namespace modem {
namespace {

constexpr double kLineLead = 0.5;      // a USNO line goes out this long before the second it announces
constexpr double kHeaderPause = 1.0;   // ACTS: silence between the header and the first line
constexpr double kNoiseAfter = 0.05;   // noise follows a marker after this long
constexpr size_t kActsToMarker = 49;   // characters of an ACTS line before its marker
constexpr double kInitialAdvance = 0.045;
// How long after a marker leaves an echo of it still counts. NIST does not say;
// half a second measures any line delay up to about 240 ms.
constexpr double kEchoWindow = 0.5;
constexpr size_t kEchoesToCalibrate = 3;

}  // namespace

TimeService::TimeService(const TimeServiceOptions& options, const ServiceClock& clock, uint32_t noise_seed, Send send,
                         Note note)
    : options_(options), clock_(clock), noise_(noise_seed), send_(std::move(send)), note_(std::move(note)) {}

double TimeService::MarkerSendAt() const {
    const double second = clock_.MonotonicOf(next_tick_);
    if (options_.service == Service::kUsno) return second;
    return second - (line_sent_ ? line_advance_ : advance_);
}

double TimeService::LineSendAt() const {
    if (options_.service == Service::kUsno) return MarkerSendAt() - kLineLead;
    return MarkerSendAt() - static_cast<double>(kActsToMarker) * options_.character_time;
}

void TimeService::Start(double now, bool new_call) {
    double ready = now;
    double lead = kLineLead;
    if (options_.service == Service::kActs) {
        if (new_call) {
            advance_ = kInitialAdvance;
            calibrated_ = false;
            awaiting_echo_ = false;
            round_trips_.clear();
            const std::string header = ActsHeader();
            send_(header, now, {});
            ready = now + static_cast<double>(header.size()) * options_.character_time + kHeaderPause;
        }
        lead = advance_ + static_cast<double>(kActsToMarker) * options_.character_time;
    }
    // The first line begins to leave no sooner than ready.
    next_tick_ = clock_.TickAt(ready + lead) + 1;
    line_sent_ = false;
}

void TimeService::SendLine() {
    const int64_t tick = next_tick_;
    const UtcSecond label = clock_.LabelOf(tick);
    if (options_.service == Service::kUsno) {
        send_(TimeCodeLine(label) + "\r\n", LineSendAt(), {});
    } else {
        line_advance_ = advance_;
        line_marker_ = calibrated_ ? '#' : '*';
        ActsFields fields;
        fields.leap_indicator = clock_.LeapIndicator(tick);
        // A leap second moves DUT1 by a whole second; choose values that show it.
        const bool after_leap = tick >= clock_.ShiftTick();
        switch (clock_.Kind()) {
            case Leap::kNone: fields.dut1 = 0.1; break;
            case Leap::kInsert: fields.dut1 = after_leap ? 0.6 : -0.4; break;
            case Leap::kDelete: fields.dut1 = after_leap ? -0.6 : 0.4; break;
        }
        fields.advance_ms = std::min(999.9, line_advance_ * 1e3);
        fields.marker = line_marker_;
        const std::string line = ActsLine(label, fields);
        send_(line.substr(0, kActsToMarker), LineSendAt(), {});
    }
    line_sent_ = true;
    ++lines_sent_;
}

void TimeService::SendMarker() {
    const UtcSecond label = clock_.LabelOf(next_tick_);
    const double at = MarkerSendAt();
    const char marker = options_.service == Service::kUsno ? '*' : line_marker_;
    std::string what = TimeCodeLine(label) + " " + marker + " utc " + UtcText(label);
    if (options_.service == Service::kActs) {
        char advance[32];
        std::snprintf(advance, sizeof advance, " msadv %05.1f", line_advance_ * 1e3);
        what += advance;
        if (awaiting_echo_) round_trips_.clear();  // the last marker came back unechoed: no longer in a row
        awaiting_echo_ = options_.loopback;
        marker_sent_at_ = at;
    }
    send_(std::string(1, marker), at, what);
    send_("\r\n", at, {});
    if (options_.noise) {
        // Anything but the markers and the letters of "UTC".
        std::string noise;
        std::uniform_int_distribution<int> length(3, 12), value(1, 255);
        for (int n = length(noise_); n > 0; --n) {
            char c;
            do c = static_cast<char>(value(noise_)); while (c == '*' || c == '#' || c == 'U' || c == 'T' || c == 'C');
            noise += c;
        }
        send_(noise, at + kNoiseAfter, {});
    }
    ++next_tick_;
    line_sent_ = false;
}

void TimeService::Advance(double now) {
    if (!line_sent_ && now >= LineSendAt()) SendLine();
    if (line_sent_ && now >= MarkerSendAt()) SendMarker();
}

double TimeService::NextEvent() const { return line_sent_ ? MarkerSendAt() : LineSendAt(); }

void TimeService::Receive(char byte, double at) {
    if (options_.service != Service::kActs || !awaiting_echo_ || (byte != '*' && byte != '#')) return;
    const double round_trip = at - marker_sent_at_;
    if (round_trip > kEchoWindow) return;
    awaiting_echo_ = false;
    round_trips_.push_back(round_trip);
    if (round_trips_.size() > kEchoesToCalibrate) round_trips_.pop_front();
    if (round_trips_.size() < kEchoesToCalibrate) return;
    double sum = 0;
    for (double r : round_trips_) sum += r;
    advance_ = sum / static_cast<double>(round_trips_.size()) / 2.0;
    calibrated_ = true;
    char text[96];
    std::snprintf(text, sizeof text, "loop-back: round trip %.6f s, advance %.6f s", round_trip, advance_);
    note_(at, text);
}

}  // namespace modem

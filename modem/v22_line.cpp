// The modem pair and its circuit, run block by block on the monotonic clock.
#include "v22_line.h"

#include <algorithm>
#include <cmath>
#include <iterator>
#include <limits>
#include <random>

#include "audio_channel.h"
#include "character_check.h"
#include "sample_rate.h"
#include "v22_modem.h"

namespace modem {
namespace {

constexpr int64_t kNotYet = std::numeric_limits<int64_t>::max();

// One direction of a call's circuit: its noise of its own, drawn from the emulator's seed, the call's number
// and the direction.
AudioChannelOptions Circuit(const CallLineOptions& options, uint64_t call, uint32_t direction) {
    std::seed_seq sequence{static_cast<uint32_t>(options.seed), static_cast<uint32_t>(options.seed >> 32),
                           static_cast<uint32_t>(call), direction};
    uint32_t words[2];
    sequence.generate(std::begin(words), std::end(words));
    return {options.line_delay, options.snr, options.band_filter, (static_cast<uint64_t>(words[0]) << 32) | words[1]};
}

}  // namespace

struct V22Line::Call {
    Call(V22Line& line, double now);

    V22Line& line;
    double start;           // monotonic second of the first sample
    int64_t samples = 0;    // run so far, each way
    int64_t far_end_gone = kNotYet;  // the sample from which the far end has hung up
    CharacterCheck to_computer;
    CharacterCheck to_service;
    AudioChannel downlink;  // answering modem to calling modem
    AudioChannel uplink;
    V22Modem answering;
    V22Modem calling;

    void Step();
};

V22Line::Call::Call(V22Line& owner, double now)
    : line(owner),
      start(now),
      to_computer("to computer", owner.options_.line_delay, true, owner.note_),
      to_service("to service", owner.options_.line_delay, false, owner.note_),
      downlink(Circuit(owner.options_, owner.calls_, 0)),
      uplink(Circuit(owner.options_, owner.calls_, 1)),
      answering(false, now,
                {[this](const CharacterStart& s) { to_computer.Started(s); },
                 [this](const ReceivedCharacter& c) {
                     if (to_service.Received(c).deliver) line.to_service_(c.byte, c.end);
                 },
                 [this] { line.note_(line.TimeOf(samples), "v22 answering modem trained"); }, nullptr}),
      calling(true, now,
              {[this](const CharacterStart& s) { to_service.Started(s); },
               [this](const ReceivedCharacter& c) {
                   const CharacterCheck::Verdict verdict = to_computer.Received(c);
                   if (verdict.deliver) line.to_computer_.Arrived(std::string(1, c.byte), c.end, verdict.marker);
               },
               [this] { line.note_(line.TimeOf(samples), "v22 calling modem trained"); },
               [this](double at) {
                   line.carrier_lost_at_ = at;
                   line.note_(at, "v22 calling modem lost the carrier");
               }}) {}

void V22Line::Call::Step() {
    if (samples == far_end_gone) {
        // The exchange clears the circuit: nothing more crosses it, noise included.
        downlink.Clear();
        uplink.Clear();
    }
    const int16_t answer_out = samples >= far_end_gone ? 0 : answering.Transmit();
    const int16_t call_out = calling.Transmit();
    calling.Receive(downlink.Pass(answer_out));
    answering.Receive(uplink.Pass(call_out));
    ++samples;
}

V22Line::V22Line(const CallLineOptions& options, Line& to_computer, ToService to_service, Note note)
    : options_(options), to_computer_(to_computer), to_service_(std::move(to_service)), note_(std::move(note)) {}

V22Line::~V22Line() = default;

double V22Line::TimeOf(int64_t sample) const {
    return call_->start + static_cast<double>(sample) / kSampleRate;
}

void V22Line::Answer(double now) {
    carrier_lost_at_ = kNever;
    call_ = std::make_unique<Call>(*this, now);
    ++calls_;
}

bool V22Line::Trained() const { return call_ && call_->answering.Trained() && call_->calling.Trained(); }

void V22Line::FromService(const std::string& bytes, double send_at, const std::string& marker) {
    if (!call_ || call_->far_end_gone != kNotYet) return;
    call_->to_computer.Handed(bytes, send_at, marker);
    for (char byte : bytes) call_->answering.Queue(byte, send_at);
}

void V22Line::FromComputer(char byte, double now) {
    if (!call_) return;
    call_->to_service.Handed(std::string(1, byte), now, "");
    call_->calling.Queue(byte, now);
}

void V22Line::FarEndHangsUp(double at) {
    if (!call_) return;
    call_->far_end_gone = std::max(call_->samples, static_cast<int64_t>(std::ceil((at - call_->start) * kSampleRate)));
}

void V22Line::HangUp(double now) {
    if (!call_) return;
    call_->to_computer.Close(now);
    call_->to_service.Close(now);
    call_.reset();
}

void V22Line::Advance(double now) {
    while (call_ && TimeOf(call_->samples + kBlockSamples) <= now) {
        for (int i = 0; i < kBlockSamples; ++i) call_->Step();
        const double reached = TimeOf(call_->samples);
        call_->to_computer.Flush(reached);
        call_->to_service.Flush(reached);
    }
}

double V22Line::NextEvent() const { return call_ ? TimeOf(call_->samples + kBlockSamples) : kNever; }

}  // namespace modem

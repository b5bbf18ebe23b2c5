// The modulated call line: two V.22 modems of libspandsp at 1200 bit/s on
// an audio circuit sampled at 8 kHz. The service's bytes go into the
// answering modem, cross the circuit (the line delay, noise, the telephone
// band, as call_line.h's options say) and reach the wire to the computer
// when the calling modem's demodulator completes them, at their stop bit;
// the computer's bytes go the other way through the same pair. The far end
// answers with its carrier at once; data passes once both modems have
// trained, and the calling modem says when the far carrier is lost. The
// audio runs on the monotonic clock in blocks of kBlockSamples, so that a
// completed character waits at most one block before the computer has it.
#pragma once

#include <cstdint>
#include <memory>

#include "call_line.h"

namespace modem {

constexpr int kBlockSamples = 8;  // 1 ms at 8 kHz

class V22Line : public CallLine {
public:
    V22Line(const CallLineOptions& options, Line& to_computer, ToService to_service, Note note);
    ~V22Line() override;

    void Answer(double now) override;
    bool Trained() const override;
    double CarrierLostAt() const override { return carrier_lost_at_; }
    void FromService(const std::string& bytes, double send_at, const std::string& marker) override;
    void FromComputer(char byte, double now) override;
    void FarEndHangsUp(double at) override;
    void HangUp(double now) override;
    void Advance(double now) override;
    double NextEvent() const override;

private:
    struct Call;
    double TimeOf(int64_t sample) const;

    CallLineOptions options_;
    Line& to_computer_;
    ToService to_service_;
    Note note_;
    std::unique_ptr<Call> call_;  // while a call is up
    double carrier_lost_at_ = kNever;
    uint64_t calls_ = 0;          // answered so far, for a seed of each call's own
};

}  // namespace modem

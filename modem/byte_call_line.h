// The call line of bytes: the service's bytes arrive one character time
// after they begin to leave plus the line delay (line.h paces them), the
// computer's reach the service the same time after it wrote them, one
// character after another. The far end answers with its carrier trained.
#pragma once

#include <deque>
#include <utility>

#include "call_line.h"

namespace modem {

class ByteCallLine : public CallLine {
public:
    ByteCallLine(const CallLineOptions& options, Line& to_computer, ToService to_service)
        : options_(options), to_computer_(to_computer), to_service_(std::move(to_service)) {}

    void Answer(double) override { far_end_gone_at_ = kNever; }
    bool Trained() const override { return true; }
    double CarrierLostAt() const override { return far_end_gone_at_; }
    void FromService(const std::string& bytes, double send_at, const std::string& marker) override {
        to_computer_.Send(bytes, send_at, true, marker);
    }
    void FromComputer(char byte, double now) override;
    void FarEndHangsUp(double at) override { far_end_gone_at_ = at; }
    void HangUp(double) override { uplink_.clear(); }
    void Advance(double now) override;
    double NextEvent() const override { return uplink_.empty() ? kNever : uplink_.front().first; }

private:
    CallLineOptions options_;
    Line& to_computer_;
    ToService to_service_;
    // Bytes from the computer on their way to the far end, with their arrival there.
    std::deque<std::pair<double, char>> uplink_;
    double uplink_free_ = -1e300;
    double far_end_gone_at_ = kNever;
};

}  // namespace modem

// The far end of a call: the time service, sending a line every second in the
// form and at the moments that its writer gives (service_writer.h, one for
// each of USNO, NIST's ACTS and the European telephone time code), and where
// the service does, measuring the line with the loop-back of its on-time markers.
//
// What is on time when. c is one character (10 bits, 8.33 ms at 1200 bit/s),
// d the one-way delay of the modem pair and the phone line, L the computer's
// echo latency (from the last bit of a marker arriving to its echo beginning
// to leave). A byte's last bit arrives c + d after it begins to leave; a byte
// from the computer reaches the service c + d after the computer wrote it.
// Each writer's header says when its on-time byte leaves. A service that
// measures the line sends it early by A (the advance): assumed, with '*',
// until three markers in a row have been echoed (each within half a second);
// then half the round trip R, timed from where the writer says (the mean of
// the last three), with '#'.
// With jitter, a marker (and the CR and LF behind it) leaves later or earlier
// by a random amount, never before the byte ahead of it has left; the service
// times the loop-back from when the marker really left, so jitter does not
// enter A.
#pragma once

#include <cstdint>
#include <deque>
#include <functional>
#include <random>
#include <string>

#include "impairments.h"
#include "service_clock.h"
#include "service_writer.h"

namespace modem {

struct TimeServiceOptions {
    bool loopback = true;          // a service that measures the line does, from echoed markers
    bool noise = false;            // line noise between the lines
    double character_time = 0;     // seconds a character takes to leave
    ImpairmentOptions impairments;
};

class TimeService {
public:
    // Bytes that begin to leave at monotonic second send_at; marker says what an on-time byte stands for.
    using Send = std::function<void(const std::string& bytes, double send_at, const std::string& marker)>;
    // A line for the emulator's log.
    using Note = std::function<void(double at, const std::string& text)>;

    // writer: what the far end writes, and when; it outlives the service.
    TimeService(const ServiceWriter& writer, const TimeServiceOptions& options, const ServiceClock& clock,
                uint32_t noise_seed, Send send, Note note);

    // The call is connected at monotonic second now; a new call gets the header (if any) and a new calibration.
    void Start(double now, bool new_call);
    // A byte from the computer as it reaches the service, at monotonic second at.
    void Receive(char byte, double at);
    void Advance(double now);
    double NextEvent() const;
    // How many lines have begun to leave, and when the marker of the last one is sent.
    int LinesSent() const { return lines_sent_; }
    double MarkerSendAt() const;
    double LineSendAt() const;

private:
    // The monotonic second at which the marker of the line under way (or the next) is due to begin to leave.
    double NominalMarkerAt() const;
    void SendLine();
    void SendMarker();
    // Sends bytes across the line, its bit errors and all; the marker text says what was meant.
    void Transmit(const std::string& bytes, double send_at, const std::string& marker = {});
    void ResetLoopback();

    const ServiceWriter& writer_;
    TimeServiceOptions options_;
    const ServiceClock& clock_;
    std::mt19937 noise_;
    Impairments impairments_;
    Send send_;
    Note note_;

    int64_t next_tick_ = 0;     // the tick that the next line announces
    bool line_sent_ = false;    // its text has begun to leave
    int lines_sent_ = 0;
    int call_lines_ = 0;        // lines of the call that have begun to leave
    double line_advance_ = 0;   // the advance (seconds) in the line under way
    char line_marker_ = '*';
    double line_end_ = 0;       // when the last byte of the line under way has left
    double marker_shift_ = 0;   // the jitter of the marker under way, seconds
    // Loop-back.
    double advance_ = 0;
    bool calibrated_ = false;
    bool awaiting_echo_ = false;
    double echo_from_ = 0;            // the moment from which the service times the echo
    std::deque<double> round_trips_;  // of the echoes in a row, the last three
};

}  // namespace modem

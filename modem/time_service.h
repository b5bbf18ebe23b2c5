// The far end of a call: the time service, USNO or NIST's ACTS, sending a line
// every second and (ACTS) measuring the line with the loop-back of its
// on-time markers.
//
// What is on time when (the line delay d is that of the modem pair and the
// phone line, one character c is 10 bits at 1200 bit/s, 8.33 ms):
// - USNO: the marker '*' begins to leave at the second its line announced, so
//   its last bit arrives c + d after the second.
// - ACTS: the marker begins to leave msADV before the second of its line,
//   45.0 ms until the loop-back has measured the line, so it arrives
//   c + d - 45.0 ms after the second. Once the computer has echoed three
//   markers in a row, msADV is half the measured round trip (from the marker
//   leaving to the echo's last bit arriving back) and the marker is '#': it
//   arrives on the second, less half the computer's own echo latency.
#pragma once

#include <cstdint>
#include <deque>
#include <functional>
#include <random>
#include <string>

#include "service_clock.h"

namespace modem {

enum class Service { kUsno, kActs };

struct TimeServiceOptions {
    Service service = Service::kUsno;
    bool loopback = true;          // ACTS measures the line from echoed markers
    bool noise = false;            // line noise between the lines
    double character_time = 0;     // seconds a character takes to leave
};

class TimeService {
public:
    // Bytes that begin to leave at monotonic second send_at; marker says what an on-time marker stands for.
    using Send = std::function<void(const std::string& bytes, double send_at, const std::string& marker)>;
    // A line for the emulator's log.
    using Note = std::function<void(double at, const std::string& text)>;

    TimeService(const TimeServiceOptions& options, const ServiceClock& clock, uint32_t noise_seed, Send send, Note note);

    // The call is connected at monotonic second now; a new call gets the header (ACTS) and a new calibration.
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
    void SendLine();
    void SendMarker();

    TimeServiceOptions options_;
    const ServiceClock& clock_;
    std::mt19937 noise_;
    Send send_;
    Note note_;

    int64_t next_tick_ = 0;     // the tick that the next line announces
    bool line_sent_ = false;    // its text has begun to leave
    int lines_sent_ = 0;
    double line_advance_ = 0;   // ACTS: msADV (seconds) in the line under way
    char line_marker_ = '*';
    // ACTS loop-back.
    double advance_ = 0.045;
    bool calibrated_ = false;
    bool awaiting_echo_ = false;
    double marker_sent_at_ = 0;
    std::deque<double> round_trips_;  // of the echoes in a row, the last three
};

}  // namespace modem

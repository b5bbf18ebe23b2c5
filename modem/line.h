// The wire from the modem to the computer. A byte arrives when its last bit
// has crossed: one character time after it began to leave, plus the line
// delay for what comes from the far end of a call, and never sooner than one
// character time after the byte before it. The modem's own bytes (echo,
// result codes) go at the speed the computer set on its port; the far end's
// at the slower of that and the phone line. Nothing is delivered while the
// port is closed: what is queued at the close is lost, and so is what would
// have been sent until the port is opened again.
#pragma once

#include <deque>
#include <functional>
#include <string>

namespace modem {

// Bytes handed to the computer.
struct Delivery {
    std::string bytes;   // due now, in order
    double at;           // monotonic second at which the first of them arrives
    std::string piece;   // when they begin a piece of output, the whole piece (for the log); else empty
    std::string marker;  // when they are an on-time marker, what it stands for (for the log); else empty
};

class Line {
public:
    // Seconds: the time of one character on the phone line (0: bytes arrive
    // together), and the one-way delay of the modem pair and the phone line.
    // The port runs at the phone line's pace until told otherwise.
    Line(double character_time, double line_delay)
        : character_time_(character_time), port_character_time_(character_time), line_delay_(line_delay) {}

    // The time of one character at the speed the computer set on its port; from now on.
    void SetPortCharacterTime(double seconds) { port_character_time_ = seconds; }

    // Bytes that begin to leave at monotonic second send_at, from the far end
    // (remote) or from the modem itself; marker says what an on-time marker stands for.
    void Send(const std::string& bytes, double send_at, bool remote, const std::string& marker = {});
    // Bytes whose last bit has already crossed at monotonic second at (a
    // demodulator completed them), due at the computer then, at the port's pace
    // behind the byte ahead of them. Their log is the demodulator's: no piece.
    void Arrived(const std::string& bytes, double at, const std::string& marker = {});
    // Hands over, in order, everything that has arrived by now.
    void Deliver(double now, const std::function<void(const Delivery&)>& deliver);
    // When the next byte arrives; infinity when nothing waits.
    double NextArrival() const;

    void Close();
    void Open() { open_ = true; }

private:
    struct Piece {
        std::string bytes;
        double first;   // arrival of bytes[0]; byte i arrives i character times later
        double character_time;
        std::string marker;
        bool logged;  // the piece's text goes to the log
        size_t delivered = 0;
    };
    double character_time_;
    double port_character_time_;
    double line_delay_;
    bool open_ = true;
    std::deque<Piece> pieces_;
    double last_arrival_ = -1e300;
};

}  // namespace modem

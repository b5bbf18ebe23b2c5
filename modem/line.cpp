// Arrival times of the bytes on the wire to the computer.
#include "line.h"

#include <algorithm>
#include <limits>

namespace modem {

// Queues bytes by arrival time, for Deliver to release. A byte arrives once its whole character
// has crossed; remote bytes also take the line delay and the slower of the two character times.
// Bytes sent while the port is closed are dropped.
void Line::Send(const std::string& bytes, double send_at, bool remote, const std::string& marker) {
    if (bytes.empty() || !open_) return;
    const double character = remote ? std::max(character_time_, port_character_time_) : port_character_time_;
    // Never overtakes what is queued: with 0.01 s a character, sent at 5.00 behind a last arrival
    // of 5.03, the first byte arrives at 5.04.
    const double first = std::max(send_at + character + (remote ? line_delay_ : 0.0), last_arrival_ + character);
    pieces_.push_back({bytes, first, character, marker, true});
    last_arrival_ = first + static_cast<double>(bytes.size() - 1) * character;
}

// Here the time given is already that of arrival, so no delay is added, only the port's pacing
// behind earlier bytes.
void Line::Arrived(const std::string& bytes, double at, const std::string& marker) {
    if (bytes.empty() || !open_) return;
    const double first = std::max(at, last_arrival_ + port_character_time_);
    pieces_.push_back({bytes, first, port_character_time_, marker, false});
    last_arrival_ = first + static_cast<double>(bytes.size() - 1) * port_character_time_;
}

void Line::Deliver(double now, const std::function<void(const Delivery&)>& deliver) {
    while (!pieces_.empty()) {
        Piece& piece = pieces_.front();
        const double next = piece.first + static_cast<double>(piece.delivered) * piece.character_time;
        if (next > now) return;
        // The byte at next is already due; the loop adds those due with it, the whole piece when
        // the character time is 0.
        size_t count = 1;
        while (piece.delivered + count < piece.bytes.size() &&
               piece.first + static_cast<double>(piece.delivered + count) * piece.character_time <= now) {
            ++count;
        }
        const bool begins = piece.delivered == 0;
        // The log text and marker go only with a piece's first bytes. The callback must not lead
        // to Close, which would destroy the piece still in use here.
        deliver({piece.bytes.substr(piece.delivered, count), next, begins && piece.logged ? piece.bytes : std::string(),
                 begins ? piece.marker : std::string()});
        piece.delivered += count;
        if (piece.delivered == piece.bytes.size()) pieces_.pop_front();
    }
}

// Same sum as in Deliver, so calling that at this time releases at least one byte.
double Line::NextArrival() const {
    if (pieces_.empty()) return std::numeric_limits<double>::infinity();
    const Piece& piece = pieces_.front();
    return piece.first + static_cast<double>(piece.delivered) * piece.character_time;
}

void Line::Close() {
    open_ = false;
    pieces_.clear();
    last_arrival_ = -1e300;  // what was on its way is lost: the wire is free at the next open
}

}  // namespace modem

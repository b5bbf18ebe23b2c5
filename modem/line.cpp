// Arrival times of the bytes on the wire to the computer.
#include "line.h"

#include <algorithm>
#include <limits>

namespace modem {

void Line::Send(const std::string& bytes, double send_at, bool remote, const std::string& marker) {
    if (bytes.empty() || !open_) return;
    // A longer character time means a slower link, so the larger of the two is the pace of the far
    // end's bytes.
    const double character = remote ? std::max(character_time_, port_character_time_) : port_character_time_;
    // With 0.01 s characters and a 0.1 s line delay, remote bytes sent at 5.0 on an idle wire
    // start arriving at 5.11; if the byte before them arrives at 5.2, they start at 5.21.
    const double first = std::max(send_at + character + (remote ? line_delay_ : 0.0), last_arrival_ + character);
    // The piece keeps its own pace, so a later change of port speed leaves queued bytes where they
    // are.
    pieces_.push_back({bytes, first, character, marker});
    last_arrival_ = first + static_cast<double>(bytes.size() - 1) * character;
}

void Line::Deliver(double now, const std::function<void(const Delivery&)>& deliver) {
    while (!pieces_.empty()) {
        Piece& piece = pieces_.front();
        const double next = piece.first + static_cast<double>(piece.delivered) * piece.character_time;
        if (next > now) return;
        size_t count = 1;
        while (piece.delivered + count < piece.bytes.size() &&
               piece.first + static_cast<double>(piece.delivered + count) * piece.character_time <= now) {
            ++count;
        }
        // The callback must not close the line, because piece still refers to the front of the
        // queue after it returns.
        deliver({piece.bytes.substr(piece.delivered, count), next, piece.delivered == 0 ? piece.bytes : std::string(),
                 piece.delivered == 0 ? piece.marker : std::string()});
        piece.delivered += count;
        if (piece.delivered == piece.bytes.size()) pieces_.pop_front();
    }
}

// Uses the same sum as Deliver, so a Deliver at the returned time hands over at least one byte.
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

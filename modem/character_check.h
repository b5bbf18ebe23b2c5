// One direction of the modem pair, what went in against what came out: the
// latency of each character, from when it was due to leave to its stop bit
// at the receiver, less the circuit's delay; and every character lost,
// changed or added on the way, for the emulator's log. A character received
// stands for the one sent whose stop bit was due within four bit times of
// its own; sent characters go in order, so the pair's own delay is learnt
// from each one that arrives unchanged.
#pragma once

#include <cstdint>
#include <deque>
#include <functional>
#include <optional>
#include <string>
#include <vector>

#include "framing.h"

namespace modem {

class CharacterCheck {
public:
    using Note = std::function<void(double at, const std::string& text)>;

    // direction names it in the log ("to computer"); audio_delay: the
    // circuit's one-way delay, seconds; log_pieces: a line "> ..." with each
    // piece of text handed to the transmitter as it arrived.
    CharacterCheck(std::string direction, double audio_delay, bool log_pieces, Note note);

    // Text handed to the transmitter at monotonic second due, its characters
    // due to leave one after another; marker: what its on-time byte stands for.
    void Handed(const std::string& bytes, double due, const std::string& marker);
    // The start bit of the next character handed has left.
    void Started(const CharacterStart& start);

    struct Verdict {
        bool deliver;        // false for a character whose stop bit was a space: the receiver drops it
        std::string marker;  // what the character sent stood for, when it was an on-time marker
    };
    Verdict Received(const ReceivedCharacter& character);
    // The receiver has got to monotonic second now: what should have arrived by then is lost.
    void Flush(double now);
    // The call is over at now: a line with the direction's figures; what is under way is dropped.
    void Close(double now);

private:
    struct Pending {
        char byte;
        double due;                   // when it was due to leave, after the character ahead of it
        std::optional<double> start;  // when its start bit left
        std::string marker;
        uint64_t piece;
    };
    struct Piece {
        std::string arrived;               // what came of it, in order
        std::optional<double> first_at;    // when its first character arrived
        size_t unresolved;                 // its characters neither arrived nor lost yet
    };
    double ExpectedEnd(const Pending& pending) const;
    // The characters that arrived unchanged with their latencies, and those changed, lost and added.
    std::string Figures() const;
    // The oldest pending character arrived as byte at at, or (no byte) was lost.
    void Resolve(std::optional<char> byte, double at);
    void Lose(const std::string& why, double at);

    std::string direction_;
    double audio_delay_;
    bool log_pieces_;
    Note note_;
    std::deque<Pending> pending_;  // handed and not yet resolved, in order
    size_t started_ = 0;           // of them, those whose start bit has left
    double last_due_ = -1e300;
    std::deque<Piece> pieces_;     // from the oldest unresolved one on
    uint64_t first_piece_ = 0;     // the number of pieces_.front()
    uint64_t pieces_handed_ = 0;
    double pair_delay_;            // seconds from a start bit leaving to its stop bit arriving, less the circuit's
    std::vector<double> latencies_;  // seconds, of the characters that arrived unchanged
    int changed_ = 0, lost_ = 0, added_ = 0;
    bool handed_ = false;  // anything, this call
};

}  // namespace modem

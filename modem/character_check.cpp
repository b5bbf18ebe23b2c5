// Matches what one side of the modem pair sent with what the other made of it.
#include "character_check.h"

#include <algorithm>
#include <cmath>
#include <cstdio>

#include "printable.h"

namespace modem {
namespace {

constexpr double kBitTime = 1.0 / 1200;
constexpr double kCharacterTime = kBitsPerCharacter * kBitTime;
// How far a received character's stop bit may lie from the sent one's expected stop bit and still stand for it.
constexpr double kWindow = 4 * kBitTime;
// The pair's own delay before the first character has shown it: nine bits
// from the start bit to the stop bit, and 15 ms in the modulator's pulse
// shaping and the demodulator's filter and equaliser (as libspandsp's V.22
// modems measure).
constexpr double kFirstPairDelay = 9 * kBitTime + 0.015;

std::string Quoted(char byte) { return "'" + logs::Printable(std::string(1, byte)) + "'"; }

}  // namespace

CharacterCheck::CharacterCheck(std::string direction, double audio_delay, bool log_pieces, Note note)
    : direction_("v22 " + std::move(direction) + ": "),
      audio_delay_(audio_delay),
      log_pieces_(log_pieces),
      note_(std::move(note)),
      pair_delay_(kFirstPairDelay) {}

void CharacterCheck::Handed(const std::string& bytes, double due, const std::string& marker) {
    if (bytes.empty()) return;
    handed_ = true;
    for (char byte : bytes) {
        last_due_ = std::max(due, last_due_ + kCharacterTime);
        pending_.push_back({byte, last_due_, std::nullopt, marker, pieces_handed_});
    }
    pieces_.push_back({"", std::nullopt, bytes.size()});
    ++pieces_handed_;
}

void CharacterCheck::Started(const CharacterStart& start) {
    if (started_ >= pending_.size()) return;
    pending_[started_++].start = start.at;
}

double CharacterCheck::ExpectedEnd(const Pending& pending) const { return *pending.start + audio_delay_ + pair_delay_; }

CharacterCheck::Verdict CharacterCheck::Received(const ReceivedCharacter& character) {
    while (started_ > 0 && ExpectedEnd(pending_.front()) + kWindow < character.end) Lose("lost", character.end);
    if (started_ == 0 || std::fabs(character.end - ExpectedEnd(pending_.front())) > kWindow) {
        // Nothing was sent then: noise that looked like a start bit. A space for its stop bit drops it.
        if (character.framing_error) return {false, ""};
        ++added_;
        note_(character.end, direction_ + "added " + Quoted(character.byte));
        return {true, ""};
    }
    if (character.framing_error) {
        Lose("lost (stop bit a space)", character.end);
        return {false, ""};
    }
    const Pending& sent = pending_.front();
    const std::string marker = sent.marker;
    if (character.byte != sent.byte) {
        ++changed_;
        note_(character.end, direction_ + "changed " + Quoted(sent.byte) + " to " + Quoted(character.byte));
    } else {
        latencies_.push_back(character.end - sent.due - audio_delay_);
        pair_delay_ = character.end - *sent.start - audio_delay_;
    }
    Resolve(character.byte, character.end);
    return {true, marker};
}

void CharacterCheck::Flush(double now) {
    while (started_ > 0 && ExpectedEnd(pending_.front()) + kWindow < now) Lose("lost", now);
}

void CharacterCheck::Lose(const std::string& why, double at) {
    ++lost_;
    note_(at, direction_ + why + " " + Quoted(pending_.front().byte));
    Resolve(std::nullopt, at);
}

void CharacterCheck::Resolve(std::optional<char> byte, double at) {
    Piece& piece = pieces_[pending_.front().piece - first_piece_];
    pending_.pop_front();
    --started_;
    if (byte) {
        piece.arrived += *byte;
        if (!piece.first_at) piece.first_at = at;
    }
    --piece.unresolved;
    while (!pieces_.empty() && pieces_.front().unresolved == 0) {
        const Piece& done = pieces_.front();
        if (log_pieces_ && done.first_at) note_(*done.first_at, "> " + logs::Printable(done.arrived));
        pieces_.pop_front();
        ++first_piece_;
    }
}

std::string CharacterCheck::Figures() const {
    char text[160];
    if (latencies_.empty()) {
        std::snprintf(text, sizeof text, "no character unchanged, %d changed, %d lost, %d added", changed_, lost_, added_);
        return text;
    }
    std::vector<double> sorted = latencies_;
    std::sort(sorted.begin(), sorted.end());
    std::snprintf(text, sizeof text,
                  "%zu characters unchanged, latency median %.3f ms (%.3f to %.3f), %d changed, %d lost, %d added",
                  sorted.size(), sorted[sorted.size() / 2] * 1e3, sorted.front() * 1e3, sorted.back() * 1e3, changed_,
                  lost_, added_);
    return text;
}

void CharacterCheck::Close(double now) {
    // Nothing to tell of a call that carried nothing this way.
    if (handed_) note_(now, direction_ + Figures());
    handed_ = false;
    pending_.clear();
    pieces_.clear();
    started_ = 0;
    last_due_ = -1e300;
    first_piece_ = pieces_handed_;
    latencies_.clear();
    changed_ = lost_ = added_ = 0;
}

}  // namespace modem

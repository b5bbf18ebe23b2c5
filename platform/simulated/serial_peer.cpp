// The simulated machine's serial line and the scripted peer on its far end:
// bytes that arrive at chosen virtual times, replies to what the program
// writes, and a line that can go away.
#include <algorithm>
#include <memory>

#include "platform.h"
#include "simulated/machine.h"

namespace platform {
namespace simulated {
namespace {

SerialPeer& Peer() { return machine.serial; }

void CheckLine() {
    if (machine.now >= Peer().hang_up_at) {
        throw Fault("Device I/O error", "the line has gone away (hang-up or device removed)");
    }
}

// Bytes on their way, kept in the order they arrive (those due at one moment in the order sent), so that
// reading them never has to search or sort a long queue.
void Enqueue(double at, const std::string& bytes) {
    auto& incoming = Peer().incoming;
    const auto later = std::upper_bound(incoming.begin(), incoming.end(), at,
                                        [](double when, const Timed& chunk) { return when < chunk.at; });
    incoming.insert(later, Timed{at, bytes});
}

}  // namespace

double NextSerialEvent() {
    const auto& incoming = Peer().incoming;
    return incoming.empty() ? Peer().hang_up_at : std::min(Peer().hang_up_at, incoming.front().at);
}

void DiscardArrived() {
    auto& incoming = Peer().incoming;
    std::erase_if(incoming, [](const Timed& chunk) { return chunk.at <= machine.now; });
}

void PeerSend(double at, const std::string& bytes) { Enqueue(kEpoch + at, bytes); }
void PeerReply(const std::string& when_written, const std::string& reply, double after) {
    Peer().rules.push_back({when_written, reply, after});
}
void PeerHangUp(double at) { Peer().hang_up_at = kEpoch + at; }
void RemovePort(int port) { Peer().ports[port] = false; }

std::vector<SerialWriteRecord> SerialWrites() { return Peer().writes; }
std::string SerialWritten() { return Peer().written; }
bool SerialIsOpenNow() { return Peer().open_lines > 0; }
int SerialOpenCount() { return Peer().open_count; }

}  // namespace simulated

namespace backend {

using simulated::Peer;

// A line to the one peer, on COM1 or COM2.
struct SerialLine::State {
    bool open = false;
    int port = 0;  // 1 or 2 while open
};

SerialLine::SerialLine() : state_(std::make_unique<State>()) {}

SerialLine::~SerialLine() { Close(); }

void SerialLine::Open(const SerialSettings& settings) {
    if (!Peer().ports[settings.port]) {
        throw Fault(FaultKind::kDeviceMissing, "Device unavailable", "open COM" + std::to_string(settings.port) + ": no such device");
    }
    simulated::CheckLine();
    state_->open = true;
    state_->port = settings.port;
    ++Peer().open_lines;
    ++Peer().open_count;
}

bool SerialLine::IsOpen() const { return state_->open; }

int SerialLine::Waiting() {
    simulated::CheckLine();
    size_t waiting = 0;
    for (const simulated::Timed& chunk : Peer().incoming) {
        if (chunk.at > simulated::machine.now) break;
        waiting += chunk.bytes.size();
    }
    return static_cast<int>(waiting);
}

std::string SerialLine::Read(int count) {
    simulated::CheckLine();
    auto& incoming = Peer().incoming;
    std::string bytes;
    while (!incoming.empty() && incoming.front().at <= simulated::machine.now &&
           bytes.size() < static_cast<size_t>(count)) {
        simulated::Timed& chunk = incoming.front();
        const size_t take = std::min(chunk.bytes.size(), static_cast<size_t>(count) - bytes.size());
        bytes += chunk.bytes.substr(0, take);
        chunk.bytes.erase(0, take);
        if (chunk.bytes.empty()) incoming.erase(incoming.begin());
    }
    return bytes;
}

void SerialLine::Write(const std::string& bytes) {
    simulated::CheckLine();
    simulated::SerialPeer& peer = Peer();
    peer.written += bytes;
    peer.writes.push_back({simulated::machine.now - simulated::kEpoch, bytes});
    while (peer.next_rule < peer.rules.size()) {
        const simulated::Rule& rule = peer.rules[peer.next_rule];
        const size_t found = peer.written.find(rule.when_written, peer.search_from);
        if (found == std::string::npos) break;
        peer.search_from = found + rule.when_written.size();
        simulated::Enqueue(simulated::machine.now + rule.after, rule.reply);
        ++peer.next_rule;
    }
}

void SerialLine::DiscardInput() { simulated::DiscardArrived(); }

void SerialLine::Close() {
    if (!state_->open) return;
    state_->open = false;
    // A machine made afresh since the open has no line open.
    if (Peer().open_lines > 0) --Peer().open_lines;
}

// The simulated line has no locks to keep.
void SerialLine::Unlock() {}

std::string SerialLine::Device() const { return state_->open ? "COM" + std::to_string(state_->port) : ""; }

}  // namespace backend
}  // namespace platform

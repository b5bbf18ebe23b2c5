// The emulated modem driven with chosen monotonic times, for the emulator's
// unit tests: what arrives at the computer, byte by byte, with its arrival.
#pragma once

#include <algorithm>
#include <limits>
#include <sstream>
#include <string>
#include <utility>
#include <vector>

#include "hayes_modem.h"

namespace testing_support {

using modem::Delivery;
using modem::HayesModem;
using modem::ModemOptions;
using modem::Scenario;

constexpr double kCharacter = 10.0 / 1200.0;

struct Sent {
    std::string bytes;
    double at;
    std::string marker;
};

// Bytes arrive as soon as they leave, unless a test asks for the line's pace.
inline ModemOptions Unpaced(Scenario scenario = Scenario::kAnswer, double utc_minus_monotonic = 0) {
    ModemOptions options;
    options.scenario = scenario;
    options.connect_delay = 2.0;
    options.utc_minus_monotonic = utc_minus_monotonic;
    options.character_time = 0;
    return options;
}

class Modem {
public:
    // note: the emulator's log lines, if the test wants them.
    explicit Modem(const ModemOptions& options, HayesModem::Note note = {})
        : modem_(options, [this](const Delivery& d) { sent_.push_back({d.bytes, d.at, d.marker}); }, std::move(note)) {}
    explicit Modem(Scenario scenario = Scenario::kAnswer, double utc_minus_monotonic = 0)
        : Modem(Unpaced(scenario, utc_minus_monotonic)) {}

    // Types text at time now and returns everything that arrived by then.
    std::string Type(const std::string& text, double now = 0) {
        for (char c : text) modem_.Receive(c, now);
        modem_.Advance(now);
        return Take();
    }
    // Runs to now, event by event; with echo, the computer sends every on-time
    // marker ('*' or '#') back echo_latency seconds after it arrives, unless
    // its number (from 1) is in skip.
    std::string RunUntil(double now, bool echo = false, const std::vector<int>& skip = {}, double echo_latency = 0) {
        while (std::min(modem_.NextEvent(), NextEcho()) <= now) {
            if (NextEcho() <= modem_.NextEvent()) {
                modem_.Advance(echoes_.front().first);
                modem_.Receive(echoes_.front().second, echoes_.front().first);
                echoes_.erase(echoes_.begin());
                continue;
            }
            const double at = modem_.NextEvent();
            const size_t before = sent_.size();
            modem_.Advance(at);
            for (size_t i = before; echo && i < sent_.size(); ++i) {
                for (char byte : sent_[i].bytes) {
                    if (byte != '*' && byte != '#') continue;
                    if (std::find(skip.begin(), skip.end(), ++markers_) == skip.end()) {
                        echoes_.emplace_back(at + echo_latency, byte);
                    }
                }
            }
        }
        modem_.Advance(now);
        return Take();
    }
    std::string Take() {
        std::string all;
        for (const Sent& s : sent_) all += s.bytes;
        history_.insert(history_.end(), sent_.begin(), sent_.end());
        sent_.clear();
        return all;
    }
    const std::vector<Sent>& History() const { return history_; }
    std::vector<Sent> Markers() const {
        std::vector<Sent> markers;
        for (const Sent& s : history_) {
            if (!s.marker.empty()) markers.push_back(s);
        }
        return markers;
    }
    HayesModem& Device() { return modem_; }

private:
    double NextEcho() const { return echoes_.empty() ? std::numeric_limits<double>::infinity() : echoes_.front().first; }

    std::vector<Sent> sent_;
    std::vector<Sent> history_;
    std::vector<std::pair<double, char>> echoes_;  // echoes due, by when they leave the computer
    int markers_ = 0;
    HayesModem modem_;
};

// The lines of text, without their line ends.
inline std::vector<std::string> Lines(const std::string& text) {
    std::vector<std::string> lines;
    std::stringstream in(text);
    for (std::string line; std::getline(in, line);) {
        if (!line.empty() && line.back() == '\r') line.pop_back();
        if (!line.empty()) lines.push_back(line);
    }
    return lines;
}

}  // namespace testing_support

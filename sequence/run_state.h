// The program's run state: the values that pass between the stages of its
// one main sequence, and the one instance of it.
#pragma once

#include <array>
#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "agreement.h"
#include "calendar.h"
#include "outcome.h"
#include "platform.h"
#include "time_code.h"

namespace sequence {

// The call's latest bytes that the time-code handling keeps: enough to look
// back from a marker past its line end into the line before.
inline constexpr size_t kRecentBytes = 32;

struct RunState {
    calendar::Stamp StartTime = 0;  // monotonic seconds at the start of the run or of each further call
    std::vector<std::string> DialStrings;  // the numbers tried in turn, at most four: VEREVO_DIAL's, or the build's
    std::string DialString;         // what follows "ATDT" in this call: one of DialStrings
    double Delay = 0;               // VEREVO_DELAY: seconds added to each offset, either sign
    std::string OldTime;            // the clock's HH:MM:SS before the call
    std::string OldDate;            // the clock's MM-DD-YYYY before the call
    std::optional<int16_t> ZoneHours;  // TZ's first digit, 5 when TZ is not set; none when it holds no digit
    int16_t UtcOffset = 0;          // hours subtracted from UTC to give local time
    bool DaylightFromService = false;  // UtcOffset's daylight saving decided from the service's first line
    std::string PortLine;           // the port item of KX.CNF; its last character is the port digit
    platform::SerialSettings PortSettings;  // what the port opens with: PortLine's port, the program's line
    std::string ModemInit;          // the modem initialisation string as read
    float PauseLength = 0;          // seconds that each tilde of ModemInit pauses
    std::string RxBuffer;           // received bytes not yet discarded
    char LastReceived = 0;          // the byte that the latest receive step appended to RxBuffer
    int Backlog = 0;                // bytes that had already arrived after it, still unread
    calendar::Stamp DialTime = 0;   // monotonic seconds just before dialling; 0 until then
    bool HangUpSent = false;        // "ATH" has gone to the modem in this call
    bool LeavingCall = false;       // the bounded hang-up of a way out is on: nothing starts another
    int16_t Samples = 1;            // on-time markers the call takes: VEREVO_SAMPLES, default 8
    bool Answered = false;          // the modem said CONNECT, or the service's time came
    Outcome RunOutcome = Outcome::kUnfinished;  // how the run ended, for --fail-exit
    std::string TimeLine;           // USNO: RxBuffer as it was at the latest capture of a time-code line
    std::optional<TimeCode> CapturedLine;  // USNO: that line read, when it passed its checks
    int StarMarkers = 0;            // ACTS markers '*' received in the call; after ten the clock takes a '*'
    bool MeasuredMarkerSeen = false;  // a '#' of a valid line came: from then on only '#' counts
    std::vector<Chain> Chains;      // the live chains of agreeing markers, oldest first
    std::array<ArrivedByte, kRecentBytes> RecentBytes{};  // ring of the call's latest bytes as they were read
    uint64_t BytesArrived = 0;      // bytes of the call handled; the latest is RecentBytes[(BytesArrived - 1) % kRecentBytes]
    std::vector<double> Offsets;    // seconds, of each marker taken: the service's time less the clock's
};

// The state of this run: every stage reads and writes it.
extern RunState ThisRun;

}  // namespace sequence

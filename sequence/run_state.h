// The program's run state, the values that pass between the stages of its
// one main sequence, and the stages themselves.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "calendar.h"
#include "time_code.h"

namespace sequence {

// How a run ended, as --fail-exit tells it by the exit status.
enum class Outcome { kUnfinished, kClockSet, kBusy, kNoCarrier, kNoDialTone, kNoAnswer, kTimeout, kFault, kCancelled };

struct RunState {
    calendar::Stamp StartTime = 0;  // monotonic seconds at the start; the watchdog's base
    std::string DialString;         // what follows "ATDT": VEREVO_DIAL, or "T" and the time service's number
    double Delay = 0;               // VEREVO_DELAY: seconds added to each offset, either sign
    std::string OldTime;            // the clock's HH:MM:SS before the call
    std::string OldDate;            // the clock's MM-DD-YYYY before the call
    int16_t UtcOffset = 0;          // hours subtracted from UTC to give local time
    std::string PortLine;           // the port item of KX.CNF; its last character is the port digit
    std::string ModemInit;          // the modem initialisation string as read
    float PauseLength = 0;          // seconds that each tilde of ModemInit pauses
    std::string RxBuffer;           // received bytes not yet discarded
    char LastReceived = 0;          // the byte that the latest receive step appended to RxBuffer
    int Backlog = 0;                // bytes that had already arrived after it, still unread
    calendar::Stamp DialTime = 0;   // monotonic seconds just before dialling; 0 until then
    int16_t Samples = 1;            // on-time markers the call takes: VEREVO_SAMPLES, default 8
    bool Answered = false;          // the modem said CONNECT, or the service's time came
    Outcome RunOutcome = Outcome::kUnfinished;  // how the run ended, for --fail-exit
    std::string TimeLine;           // USNO: RxBuffer as it was at the latest capture of a time-code line
    std::optional<TimeCode> CapturedLine;  // USNO: that line read, when it passed its checks
    int StarMarkers = 0;            // ACTS markers '*' received in the call; after ten the clock takes a '*'
    bool MeasuredMarkerSeen = false;  // a '#' of a valid line came: from then on only '#' counts
    std::optional<OnTimeMarker> ChainEnd;  // the latest marker with a valid line, which the next must agree with
    std::vector<double> Offsets;    // seconds, of each marker taken: the service's time less the clock's
};

// The one run state of the program.
extern RunState State;

// The watchdog's tick: 182 ticks of the PC timer (65536 / 1193182 s each),
// just under 10 seconds, and the limit of a run.
inline constexpr double kWatchdogPeriod = 182 * 65536.0 / 1193182.0;
inline constexpr float kRunLimit = 50.0f;

// The banner line, "VE-REVO 1.1" and what the program does.
std::string BannerText();

// The stages, in the order the main sequence calls them.
void DaylightSavingReport();       // "Daylight Savings Time is [NOT ]in effect." and an empty line
void CaptureOldValuesAndZone();    // OldTime, OldDate and UtcOffset from TZ
void ConfigurationLookup();        // PortLine, ModemInit and PauseLength from KX.CNF
void DialStringLookup();           // DialString from VEREVO_DIAL, or the build's number
void DelayLookup();                // Delay from VEREVO_DELAY
void ModemDialogue();              // the call, the setting of the clock, the hang-up and its duration

// Part of the call loop, once for each byte received: the latest line of
// whichever service answers, each fresh on-time marker added to the chain of
// agreeing markers; true once the call has its markers.
bool TimeCodeHandling();
// The dialling line of the console: the Naval Observatory for the build's
// number, else the number dialled.
std::string DialingText();

// The run's outcome, unless the clock was set already: what happens after that
// (a fault or a key during the hang-up) does not undo it.
void NoteOutcome(Outcome outcome);
// The watchdog's outcome: no answer when the call was dialled and nothing answered, a timeout otherwise.
Outcome TimeoutOutcome();
// The exit status of a run that ended with status 0, under --fail-exit.
int FailExitStatus(Outcome outcome);

// Handlers of the periodic tick, of the error trap and of Ctrl+Break.
void Watchdog();
void ErrorTrap();
void Break();

// The whole program: returns its exit status. With fail_exit, a run that
// would end with 0 without having set the clock ends with FailExitStatus.
int Main(bool fail_exit = false);

}  // namespace sequence

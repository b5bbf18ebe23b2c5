// One run of the program: its settings, the dialogue with the modem, the
// reception of the service's lines, the samples and how it ended. The main
// sequence owns it and hands each stage the parts it uses.
#pragma once

#include <optional>

#include "calendar.h"
#include "hayes_modem.h"
#include "modem.h"
#include "outcome.h"
#include "reception.h"
#include "samples.h"
#include "settings.h"
#include "zone.h"

namespace sequence {

// The dialogue's state of one call.
struct Dialogue {
    calendar::Stamp StartTime = 0;  // monotonic seconds at the start of the run or of each further call
    calendar::Stamp DialTime = 0;   // monotonic seconds just before dialling; 0 until then
    bool CommandMode = false;       // a result word (NO CARRIER, BUSY, NO DIALTONE) left the modem in command
                                    // mode: the hang-up is "ATH" alone, with no escape to send
    bool HangUpBegun = false;       // "+++" has gone to the modem in this call: no hang-up sends it again
    bool HangUpSent = false;        // "ATH" has gone to the modem in this call
    bool LeavingCall = false;       // the bounded hang-up of a way out is on: nothing starts another
    bool Answered = false;          // the modem said CONNECT, or the service's time came
    bool ResultTold = false;        // the call's result line is written (result_line.h)
    bool CallsUnderWay = false;     // the loop over the numbers is there to catch the watchdog's end of a call
};

struct Run {
    Settings settings;
    Modem modem = HayesModem();  // the command set and result words that the dialogue speaks
    ClockBefore before;
    Dialogue dialogue;
    Reception reception;
    SampleSet samples;
    std::optional<CallEstimate> Estimate;       // what the call's samples came to; nothing until then
    bool NoConsensus = false;                   // the call had its markers, but no frame of them held a
                                                // majority and kLeastConsensus: nothing was set by them
    Outcome RunOutcome = Outcome::kUnfinished;  // how the run ended, for --fail-exit
};

}  // namespace sequence

// The result line of a call and what the state directory keeps of it.
#include "result_line.h"

#include <cstdio>

#include "last_call.h"
#include "platform.h"

namespace sequence {
namespace {

std::string Number(const std::string& dial_string) {
    std::string number;
    for (char c : dial_string) {
        // A space separates the fields of the result line, so one inside the number would split
        // its value. Other characters stay: "1 303-494" becomes "1303-494".
        if (c != ' ') number += c;
    }
    return number;
}

// The format must take exactly one double. A text longer than 47 characters is cut to fit, not
// written past the buffer.
std::string Decimal(const char* format, double value) {
    char text[48];
    std::snprintf(text, sizeof text, format, value);
    return text;
}

}  // namespace

std::string ResultWord(Outcome outcome, SampleUse use) {
    switch (outcome) {
        case Outcome::kClockSet:
            // The use matters for this outcome alone: a step, a sample handed over and a query all
            // end as kClockSet, and only the use tells them apart.
            return use == SampleUse::kHand ? "handed" : use == SampleUse::kMeasure ? "queried" : "set";
        case Outcome::kNoCallNeeded: return "synchronised";
        case Outcome::kBusy: return "busy";
        case Outcome::kNoCarrier: return "no-carrier";
        case Outcome::kNoDialTone: return "no-dial-tone";
        case Outcome::kNoAnswer: return "no-answer";
        case Outcome::kTimeout: return "no-time-code";
        case Outcome::kNoConsensus: return "no-consensus";
        case Outcome::kCancelled: return "cancelled";
        case Outcome::kBadSetting: return "bad-setting";
        case Outcome::kDeviceMissing: return "no-device";
        case Outcome::kDeviceBusy: return "device-busy";
        case Outcome::kNoCapability: return "no-capability";
        case Outcome::kClockRefused: return "clock-refused";
        // A run that ended early without an outcome of its own ended on a fault of its settings.
        case Outcome::kUnfinished:
        case Outcome::kFault: break;
    }
    return "fault";
}

// Each optional field brings its own leading space, so a missing one leaves no gap. A call to "1
// 303" that found the line busy after 31.2 seconds, without markers, gives "result=busy
// number=1303 duration=31.20".
std::string ResultFields(const Run& run) {
    std::string fields = "result=" + ResultWord(run.RunOutcome, run.samples.Use);
    if (run.samples.From) fields += std::string(" service=") + ServiceName(*run.samples.From);
    // Depends on the setting alone, so the number is shown even when it was not dialled; the
    // duration is what shows that a call was made.
    if (!run.settings.DialString.empty()) fields += " number=" + Number(run.settings.DialString);
    if (run.Estimate) {
        fields += " offset=" + Decimal("%.6f", run.Estimate->offset) +
                  " spread=" + Decimal("%.6f", run.Estimate->spread) +
                  " markers=" + std::to_string(run.Estimate->markers);
    }
    if (run.dialogue.DialTime != 0) {
        fields += " duration=" + Decimal("%.2f", calendar::ElapsedSince(run.dialogue.DialTime));
    }
    return fields;
}

void TellResult(Run& run) {
    if (run.dialogue.ResultTold) return;
    // Set before the writes, so that a way out that comes back here after one of them failed does
    // not tell the result twice.
    run.dialogue.ResultTold = true;
    // Built once for both places: the duration runs on, and a second ResultFields could give the
    // state directory a different value from the line.
    const std::string fields = ResultFields(run);
    platform::ResultLine(fields);
    // A run that ended before dialling for any reason but kNoCallNeeded, such as a missing device,
    // writes neither record here.
    if (run.dialogue.DialTime != 0) {
        KeepResult(run.settings.StateDirectory, StateFile::kLastCall, fields);
    } else if (run.RunOutcome == Outcome::kNoCallNeeded) {
        KeepResult(run.settings.StateDirectory, StateFile::kLastCheck, fields);
    }
}

}  // namespace sequence

// verevo --check: the port, its lock and the modem's answer to its
// initialisation string, the way a call begins, and nothing dialled.
#include "modem_check.h"

#include <algorithm>
#include <cstdio>
#include <string>

#include "configuration.h"
#include "main_sequence.h"
#include "modem_dialogue.h"
#include "outcome.h"
#include "platform.h"

namespace sequence {
namespace {

// Seconds between the looks of the check's own watchdog: its limit is short,
// so it looks more often than the run's.
constexpr double kCheckTick = 0.5;

calendar::Stamp check_start = 0;  // monotonic seconds at the start of the check
double answer_limit = kRunLimit;  // seconds since the start within which the modem must answer
bool modem_answered = false;      // the check found the "OK"

std::string SecondsText(double seconds) {
    char text[32];
    std::snprintf(text, sizeof text, "%g", seconds);
    return text;
}

std::string ModemName() {
    const std::string device = platform::SerialDevice();
    return device.empty() ? "The modem" : "The modem on " + device;
}

void CheckWatchdog() {
    if (calendar::ElapsedSince(check_start) <= answer_limit) return;
    // The echo of the initialisation string has no line end yet.
    platform::PrintLine();
    platform::PrintLine(ModemName() + " did not answer OK within " + SecondsText(answer_limit) + " seconds.");
    NoteOutcomeInReach(Outcome::kTimeout);
    platform::End(0);
}

// The pauses that the initialisation string's tildes ask for, seconds.
double InitPauses(const Settings& settings) {
    return static_cast<double>(std::count(settings.ModemInit.begin(), settings.ModemInit.end(), '~')) *
           settings.PauseLength;
}

void CheckSequence(Run& run) {
    run = Run{};
    modem_answered = false;
    answer_limit = kRunLimit;
    check_start = calendar::TakeStamp();
    run.dialogue.StartTime = check_start;
    platform::ArmTick(kCheckTick, CheckWatchdog);
    platform::ArmErrorTrap(ErrorTrap);
    platform::ArmBreak(Break);
    platform::Step();
    ConfigurationLookup(run.settings);
    answer_limit = std::min(kCheckAnswerTime + InitPauses(run.settings), static_cast<double>(kRunLimit));
    platform::Step();
    OpenAndInitialise(run);
    const std::string modem = ModemName();
    platform::SerialClose();
    platform::PrintLine();
    platform::PrintLine(modem + " answered OK.");
    modem_answered = true;
}

}  // namespace

int Check() {
    Run run;
    const int status = RunSequence(run, CheckSequence);
    return status == 0 && !modem_answered ? FailExitStatus(run.RunOutcome) : status;
}

}  // namespace sequence

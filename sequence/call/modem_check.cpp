// verevo --check: the port, its lock and the modem's answer to its
// initialisation string, the way a call begins, and nothing dialled.
#include "modem_check.h"

#include <string>

#include "configuration.h"
#include "main_sequence.h"
#include "modem_dialogue.h"
#include "outcome.h"
#include "platform.h"
#include "unknown_settings.h"

namespace sequence {
namespace {

void CheckSequence(Run& run, platform::SerialPort& port) {
    // Value-initialised rather than braced: g++ 12 at -O3 warns, wrongly, of an uninitialised string in
    // the braced temporary.
    run = Run();
    run.dialogue.StartTime = calendar::TakeStamp();
    platform::ArmTick(kWatchdogPeriod, [&run] { Watchdog(run); });
    platform::ArmErrorTrap([&run, &port](const platform::Fault& fault) { ErrorTrap(run, port, fault); });
    platform::ArmBreak([&run] { Break(run); });
    WarnOfUnknownSettings();
    platform::Step();
    ConfigurationLookup(run.settings);
    platform::Step();
    // The wait for the modem's answer has its own limit, the same as at the start of a call.
    OpenAndInitialise(run, port);
    const std::string device = port.Device();
    port.Close();
    port.Unlock();
    platform::PrintLine();
    platform::PrintLine((device.empty() ? std::string("The modem") : "The modem on " + device) + " answered OK.");
}

}  // namespace

int Check() {
    Run run;
    // The checked line, outside the body so that the error trap still has it once the body has unwound.
    platform::SerialPort port;
    bool modem_answered = false;  // the check found the "OK"
    const int status = RunSequence(run, [&modem_answered, &port](Run& checked) {
        CheckSequence(checked, port);
        modem_answered = true;
    });
    return status == 0 && !modem_answered ? FailExitStatus(run.RunOutcome) : status;
}

}  // namespace sequence

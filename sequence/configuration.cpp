// The serial port, the modem initialisation string and the pause length,
// read from KX.CNF in the directory that KXPATH names.
#include "configuration.h"

#include "platform.h"
#include "run_state.h"

namespace sequence {
namespace {

// The value after the two-letter key and its separator. An item of the key
// alone has no room for the separator: its value would be -1 characters long.
std::string ValueOf(const std::string& item) {
    if (item.size() < 3) throw platform::Fault("Illegal function call", "item \"" + item + "\" has no value");
    return item.substr(3);
}

}  // namespace

void ConfigurationLookup() {
    // Not upper-cased as DOS would: the platform matches names in any letter case, and a fault names the file
    // as the user wrote its directory.
    const std::string path = platform::Environment("KXPATH") + "\\";
    if (path.size() == 1) {
        platform::PrintLine("KXPATH environment var not set");
        platform::End(1);
    }
    const int file = platform::OpenTextFile(path + "KX.CNF");
    ThisRun.PortLine = platform::ReadItem(file);
    for (;;) {
        platform::Step();
        const std::string item = platform::ReadItem(file);
        const std::string key = item.substr(0, 2);
        if (key == "MI") {
            ThisRun.ModemInit = ValueOf(item);
        } else if (key == "TL") {
            ThisRun.PauseLength = static_cast<float>(platform::NumberValue(ValueOf(item)) / 1000.0);
            break;
        }
        if (platform::AtEndOfFile(file)) break;
    }
    platform::CloseFile(file);
}

}  // namespace sequence

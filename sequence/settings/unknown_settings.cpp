// Warnings of VEREVO_ variables that the program does not read.
#include "unknown_settings.h"

#include <algorithm>
#include <string>
#include <string_view>

#include "platform.h"

namespace sequence {
namespace {

// Every variable of the program's own whose name begins with its prefix.
constexpr std::string_view kSettings[] = {
    "VEREVO_CLOCK",   "VEREVO_CLOCK_START", "VEREVO_COM1",    "VEREVO_COM2",  "VEREVO_DELAY", "VEREVO_DIAL",
    "VEREVO_LOCK_DIR", "VEREVO_MAXERROR",   "VEREVO_SAMPLES", "VEREVO_STATE", "VEREVO_TRACE", "VEREVO_WHEN",
};
constexpr std::string_view kPrefix = "VEREVO_";

}  // namespace

void WarnOfUnknownSettings() {
    std::vector<std::string> names = platform::EnvironmentNames();
    std::sort(names.begin(), names.end());
    for (const std::string& name : names) {
        if (!name.starts_with(kPrefix) || std::find(std::begin(kSettings), std::end(kSettings), name) != std::end(kSettings)) {
            continue;
        }
        platform::ErrorLine(name + " is not a setting of this program (misspelt?); it is ignored");
    }
}

}  // namespace sequence

// Reads a sample sink's setting: "sock:PATH" or "shm:UNIT".
#include "posix/daemon_feed/sample_sink.h"

#include <string>

#include "platform.h"
#include "posix/daemon_feed/shm_sink.h"
#include "posix/daemon_feed/sock_sink.h"

namespace platform::posix {
namespace {

constexpr const char* kSockPrefix = "sock:";
constexpr const char* kShmPrefix = "shm:";
constexpr int kLastUnit = 255;  // ntpd's addresses 127.127.28.0 to .255

bool StartsWith(const std::string& text, const std::string& prefix) { return text.rfind(prefix, 0) == 0; }

int ParseUnit(const std::string& setting, const std::string& digits) {
    const int32_t unit = DigitsValue(digits, 3);
    if (unit < 0 || unit > kLastUnit) {
        throw Fault(FaultKind::kBadSetting, "Illegal function call", "VEREVO_CLOCK=\"" + setting + "\": the unit is a number from 0 to " +
                                                 std::to_string(kLastUnit));
    }
    return unit;
}

}  // namespace

bool NamesSampleSink(const std::string& clock_setting) {
    return StartsWith(clock_setting, kSockPrefix) || StartsWith(clock_setting, kShmPrefix);
}

std::function<std::unique_ptr<SampleSink>()> SampleSinkOpener(const std::string& clock_setting) {
    if (StartsWith(clock_setting, kSockPrefix)) {
        const std::string path = clock_setting.substr(std::string(kSockPrefix).size());
        if (path.empty()) {
            throw Fault(FaultKind::kBadSetting, "Illegal function call", "VEREVO_CLOCK=\"" + clock_setting + "\": sock: needs the socket's path");
        }
        return [path] { return MakeSockSink(path); };
    }
    if (StartsWith(clock_setting, kShmPrefix)) {
        const int unit = ParseUnit(clock_setting, clock_setting.substr(std::string(kShmPrefix).size()));
        return [unit] { return MakeShmSink(unit); };
    }
    throw Fault(FaultKind::kBadSetting, "Illegal function call", "VEREVO_CLOCK=\"" + clock_setting + "\": use sock:PATH or shm:UNIT");
}

std::unique_ptr<SampleSink> MakeSampleSink(const std::string& clock_setting) {
    return SampleSinkOpener(clock_setting)();
}

}  // namespace platform::posix

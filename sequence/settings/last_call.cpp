// The last call and the last check in the state directory, written whole in
// one move and shown by verevo --status.
#include "last_call.h"

#include <chrono>
#include <cmath>
#include <cstdio>
#include <optional>

#include "civil_date.h"
#include "platform.h"

namespace sequence {
namespace {

const char* FileName(StateFile file) { return file == StateFile::kLastCall ? "last-call" : "last-check"; }

// "YYYY-MM-DDTHH:MM:SSZ" of UTC seconds since 01-01-1970.
std::string UtcText(double utc_seconds) {
    const civil::DayAndSeconds<int64_t> split = civil::Split(static_cast<int64_t>(std::floor(utc_seconds)));
    const std::chrono::year_month_day date{split.day};
    const int64_t seconds = split.seconds;  // [0, 86399]
    char text[40];
    std::snprintf(text, sizeof text, "%04d-%02u-%02uT%02d:%02d:%02dZ", static_cast<int>(date.year()),
                  static_cast<unsigned>(date.month()), static_cast<unsigned>(date.day()),
                  static_cast<int>(seconds / 3600), static_cast<int>(seconds / 60 % 60),
                  static_cast<int>(seconds % 60));
    return text;
}

// The state directory that --status reads: the package's when VEREVO_STATE names none.
std::string StatusDirectory() {
    const std::string named = StateDirectoryLookup();
    return named.empty() ? VEREVO_STATE_DIR : named;
}

// A state file's key=value lines as one line of fields: "time=2024-05-01T03:12:44Z result=set ...".
std::string FieldsLine(const std::string& contents) {
    std::string line;
    size_t start = 0;
    while (start < contents.size()) {
        size_t end = contents.find('\n', start);
        if (end == std::string::npos) end = contents.size();
        const std::string field = contents.substr(start, end - start);
        if (!field.empty()) line += (line.empty() ? "" : " ") + field;
        start = end + 1;
    }
    return line;
}

// Returns the --status run's status.
int ShowState() {
    const std::string directory = StatusDirectory();
    const std::optional<std::string> call = platform::ReadStateFile(directory + "/" + FileName(StateFile::kLastCall));
    const std::optional<std::string> check =
        platform::ReadStateFile(directory + "/" + FileName(StateFile::kLastCheck));
    if (call) {
        platform::PrintLine("Last call: " + FieldsLine(*call));
    } else {
        platform::PrintLine("No call has been recorded in " + directory + ".");
    }
    if (check) platform::PrintLine("Last check: " + FieldsLine(*check));
    return call ? 0 : 1;
}

}  // namespace

std::string StateDirectoryLookup() { return platform::Environment("VEREVO_STATE"); }

void KeepResult(const std::string& directory, StateFile file, const std::string& fields) {
    if (directory.empty()) return;
    std::string contents = "time=" + UtcText(platform::ClockReading()) + "\n";
    for (char c : fields) contents += c == ' ' ? '\n' : c;
    contents += "\n";
    if (const std::optional<std::string> why = platform::ReplaceStateFile(directory, FileName(file), contents)) {
        platform::Trace(std::string("state file ") + FileName(file) + " not written: " + *why);
        platform::ErrorLine("VEREVO_STATE=" + directory + ": " + FileName(file) + " not written (" + *why + ")");
    }
}

int Status() {
    int status = 0;
    const int ended = platform::RunProgram([&status] { status = ShowState(); });
    return ended == 0 ? status : ended;
}

}  // namespace sequence

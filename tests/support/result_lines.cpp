// The result lines of a run, as a monitor reads them.
#include "result_lines.h"

#include <sstream>

namespace testing_support {
namespace {

// Separates a run's result lines from the rest of its text. ResultLines and WithoutResults both
// split with Lines and ask IsResult, so a line counts for exactly one of them.
constexpr const char* kResultStart = "verevo: result=";

// The line without its journal priority, "<6>", when it has one.
std::string WithoutPriority(const std::string& line) {
    // Only a priority of one character is taken off; a line that begins "<14>" stays whole and so
    // is no result.
    if (line.size() >= 3 && line[0] == '<' && line[2] == '>') return line.substr(3);
    return line;
}

bool IsResult(const std::string& line) { return WithoutPriority(line).starts_with(kResultStart); }

std::vector<std::string> Lines(const std::string& text) {
    std::vector<std::string> lines;
    std::istringstream stream(text);
    for (std::string line; std::getline(stream, line);) lines.push_back(line);
    return lines;
}

}  // namespace

std::vector<ResultFields> ResultLines(const std::string& text) {
    std::vector<ResultFields> results;
    for (const std::string& line : Lines(text)) {
        if (!IsResult(line)) continue;
        ResultFields fields;
        // Cuts "verevo: " but not "result=", which becomes a field like the others.
        std::istringstream words(WithoutPriority(line).substr(std::string("verevo: ").size()));
        for (std::string word; words >> word;) {
            const size_t equals = word.find('=');
            // Only the first equals sign splits: a=b=c gives a the value b=c. A word without one
            // becomes a key with an empty value, and a repeated key keeps its last value.
            fields[word.substr(0, equals)] = equals == std::string::npos ? "" : word.substr(equals + 1);
        }
        results.push_back(fields);
    }
    return results;
}

ResultFields LastResult(const std::string& text) {
    const std::vector<ResultFields> results = ResultLines(text);
    return results.empty() ? ResultFields{} : results.back();
}

std::string WithoutResults(const std::string& text) {
    std::string rest;
    for (const std::string& line : Lines(text)) {
        if (!IsResult(line)) rest += line + "\n";
    }
    return rest;
}

}  // namespace testing_support

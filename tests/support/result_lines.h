// The result lines of a run read back as a monitor reads them: each line of
// standard error that begins "verevo: result=" (after a journal priority, if
// any), split at its blanks into key=value fields.
#pragma once

#include <map>
#include <string>
#include <vector>

namespace testing_support {

using ResultFields = std::map<std::string, std::string>;

// The fields of each result line in text, in order.
std::vector<ResultFields> ResultLines(const std::string& text);

// The fields of the last result line in text; empty when there is none.
ResultFields LastResult(const std::string& text);

// text without its result lines.
std::string WithoutResults(const std::string& text);

}  // namespace testing_support

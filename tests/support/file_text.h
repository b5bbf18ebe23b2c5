// What the tests read back from the files a run leaves: a log, a trace, a lock.
#pragma once

#include <string>

namespace testing_support {

// The whole of a file, or nothing when it cannot be read.
std::string ReadFile(const std::string& path);

// How many times what stands in text.
int Count(const std::string& text, const std::string& what);

}  // namespace testing_support

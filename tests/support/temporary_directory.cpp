// Directories of a test's own, and the fixture that makes and removes one.
#include "temporary_directory.h"

#include <stdlib.h>

#include <filesystem>
#include <fstream>
#include <set>

namespace testing_support {

std::string MakeTemporaryDirectory(const std::string& purpose) {
    std::string pattern = "/tmp/verevo-" + purpose + "-XXXXXX";
    return mkdtemp(pattern.data()) == nullptr ? "" : pattern;
}

void WithTemporaryDirectory::SetUp() {
    dir_ = MakeTemporaryDirectory("test");
    ASSERT_FALSE(dir_.empty());
}

void WithTemporaryDirectory::TearDown() {
    if (!dir_.empty()) std::filesystem::remove_all(dir_);
}

void WithTemporaryDirectory::Write(const std::string& relative, const std::string& contents) const {
    const std::filesystem::path path = dir_ + "/" + relative;
    std::filesystem::create_directories(path.parent_path());
    std::ofstream(path, std::ios::binary) << contents;
}

std::string WithTemporaryDirectory::Listing() const {
    std::set<std::string> names;
    for (const auto& entry : std::filesystem::directory_iterator(dir_)) names.insert(entry.path().filename().string());
    std::string listing;
    for (const std::string& name : names) listing += name + " ";
    return listing;
}

}  // namespace testing_support

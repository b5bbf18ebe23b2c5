// Directories of a test's own under /tmp, so that no two tests, nor a test
// and the machine, share a file.
#pragma once

#include <gtest/gtest.h>

#include <string>

namespace testing_support {

// A new directory "/tmp/verevo-<purpose>-XXXXXX"; empty when none could be made.
std::string MakeTemporaryDirectory(const std::string& purpose);

// A test with a directory of its own, removed with all it holds after the test.
class WithTemporaryDirectory : public ::testing::Test {
protected:
    void SetUp() override;
    void TearDown() override;
    // Writes contents to the file at relative (to the directory), making the folders on its way.
    void Write(const std::string& relative, const std::string& contents) const;
    // The names in the directory, in order, each followed by a space.
    std::string Listing() const;

    std::string dir_;
};

}  // namespace testing_support

// DOS paths on POSIX: components matched regardless of case, an exact name first.
#include <gtest/gtest.h>

#include <string>

#include "platform.h"
#include "posix/dos_path.h"
#include "temporary_directory.h"

namespace {

using DosPath = testing_support::WithTemporaryDirectory;

TEST_F(DosPath, MatchesComponentsRegardlessOfCaseAndAnExactNameWins) {
    Write("Etc/Kx/kx.cnf", "lower");
    Write("Etc/Kx/KX.CNF", "upper");
    Write("Etc/Kx/Only.Cnf", "only");
    const std::string dos = dir_ + "\\ETC\\KX\\";
    EXPECT_EQ(platform::posix::ResolveDosPath(dos + "KX.CNF"), dir_ + "/Etc/Kx/KX.CNF");
    EXPECT_EQ(platform::posix::ResolveDosPath(dos + "kx.cnf"), dir_ + "/Etc/Kx/kx.cnf");
    EXPECT_EQ(platform::posix::ResolveDosPath(dos + "ONLY.CNF"), dir_ + "/Etc/Kx/Only.Cnf");
    EXPECT_EQ(platform::posix::ResolveDosPath("C:" + dos + "ONLY.CNF"), dir_ + "/Etc/Kx/Only.Cnf");
    EXPECT_EQ(platform::posix::ResolveDosPath(dos + "\\ONLY.CNF"), dir_ + "/Etc/Kx/Only.Cnf");
    const int file = platform::OpenTextFile(dos + "ONLY.CNF");
    EXPECT_EQ(platform::ReadItem(file), "only");
    EXPECT_TRUE(platform::AtEndOfFile(file));
    EXPECT_THROW(platform::ReadItem(file), platform::Fault);
    platform::CloseFile(file);
    EXPECT_THROW(platform::OpenTextFile(dos + "MISSING.CNF"), platform::Fault);
}

}  // namespace

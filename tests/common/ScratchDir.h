#pragma once
// A folder of each test's own under the system's temporary folder: made empty before the test
// and removed after it, also when the test took its permissions away.
#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <system_error>
#include <unistd.h>

class TScratchDirTest : public ::testing::Test {
protected:
    void SetUp() override {
        const ::testing::TestInfo* Info = ::testing::UnitTest::GetInstance()->current_test_info();
        Dir = std::filesystem::temp_directory_path() /
              ("kwg_" + std::string(Info->test_suite_name()) + "_" + std::to_string(::getpid()) + "_" + Info->name());
        std::filesystem::remove_all(Dir);
        std::filesystem::create_directories(Dir);
    }
    void TearDown() override {
        std::error_code Ec;
        std::filesystem::permissions(Dir, std::filesystem::perms::owner_all, std::filesystem::perm_options::add, Ec);
        std::filesystem::remove_all(Dir, Ec);
    }
    // The path of a file in the folder.
    std::string P(const std::string& Name) const { return (Dir / Name).string(); }

    std::filesystem::path Dir;
};

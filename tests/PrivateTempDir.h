// The private temporary directory of a test process, shared by every fixture that needs
// files. It is made once per process with mkdtemp below the system temporary directory, so
// two test runs on one machine (two checkouts, two ctest -j runs) never share or delete each
// other's paths, and removed when the process ends (kept when OSTREL_KEEP_TEST_FILES is set).
#pragma once

#include <gtest/gtest.h>
#include <stdlib.h>

#include <atomic>
#include <cstdlib>
#include <filesystem>
#include <stdexcept>
#include <string>
#include <system_error>

namespace ostrel::testing {

class ProcessTempDir {
public:
    static const std::filesystem::path& Path() {
        static ProcessTempDir dir;
        return dir.m_path;
    }

private:
    ProcessTempDir() {
        std::string pattern =
            (std::filesystem::temp_directory_path() / "ostrel-test-XXXXXX").string();
        if (!::mkdtemp(pattern.data()))
            throw std::runtime_error("cannot create a private temporary directory");
        m_path = pattern;
    }
    ~ProcessTempDir() {
        if (std::getenv("OSTREL_KEEP_TEST_FILES")) return;
        std::error_code ec;
        std::filesystem::remove_all(m_path, ec);
    }
    std::filesystem::path m_path;
};

// A fresh, empty directory inside the process directory: named after the running test
// (suite.test, with `tag` appended when one test needs several), numbered when asked twice.
inline std::filesystem::path TestTempDir(const std::string& tag = "") {
    static std::atomic<int> counter{0};
    const auto* info = ::testing::UnitTest::GetInstance()->current_test_info();
    std::string name = info ? std::string(info->test_suite_name()) + "." + info->name() : "any";
    for (char& c : name)
        if (c == '/') c = '_';  // parameterised names
    if (!tag.empty()) name += "." + tag;
    const std::filesystem::path dir =
        ProcessTempDir::Path() / (name + "." + std::to_string(counter++));
    std::filesystem::remove_all(dir);
    std::filesystem::create_directories(dir);
    return dir;
}

}  // namespace ostrel::testing

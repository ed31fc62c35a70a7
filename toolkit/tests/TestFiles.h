// Helpers shared by the toolkit tests: a fresh folder per test and small file helpers.
#pragma once

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <string>

#include "common/ByteOrder.h"
#include "common/Process.h"

namespace toolkit::testing {

// A temporary folder named after the running test and process, removed at the end.
class TempDir {
public:
    TempDir() {
        const ::testing::TestInfo* info = ::testing::UnitTest::GetInstance()->current_test_info();
        path_ = std::filesystem::temp_directory_path() /
                (std::string("quadrel_tk_") + std::to_string(common::CurrentProcessId()) + "_" +
                 info->test_suite_name() + "_" + info->name());
        std::filesystem::remove_all(path_);
        std::filesystem::create_directories(path_);
    }
    ~TempDir() {
        std::error_code ignored;
        std::filesystem::remove_all(path_, ignored);
    }
    std::string File(const std::string& name) const { return (path_ / name).string(); }

private:
    std::filesystem::path path_;
};

inline void WriteFile(const std::string& path, const common::Bytes& data) {
    std::ofstream out(path, std::ios::binary | std::ios::trunc);
    out.write(reinterpret_cast<const char*>(data.data()), static_cast<std::streamsize>(data.size()));
}

inline common::Bytes ReadFileBytes(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    return common::Bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
}

inline common::Bytes ToBytes(const std::string& text) { return common::Bytes(text.begin(), text.end()); }

} // namespace toolkit::testing

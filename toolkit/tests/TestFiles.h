// Helpers shared by the toolkit tests: a fresh folder per test and small file helpers.
#pragma once

#include <gtest/gtest.h>

#include <algorithm>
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

// Every range of the byte source `source` (each offset, each count up to two bytes past
// the end) reads as the same range of `expected`.
template <typename Source>
void ExpectEveryRangeReads(Source& source, const common::Bytes& expected) {
    ASSERT_EQ(source.Size(), expected.size());
    for (std::size_t from = 0; from <= expected.size(); ++from)
        for (std::size_t count = 0; from + count <= expected.size() + 2; ++count) {
            common::Bytes read(count, 0xEE);
            const std::size_t available = std::min(count, expected.size() - from);
            ASSERT_EQ(source.ReadAt(from, read.data(), count), available) << from << "+" << count;
            EXPECT_TRUE(std::equal(read.begin(), read.begin() + static_cast<std::ptrdiff_t>(available),
                                   expected.begin() + static_cast<std::ptrdiff_t>(from)))
                << from << "+" << count;
        }
}

} // namespace toolkit::testing

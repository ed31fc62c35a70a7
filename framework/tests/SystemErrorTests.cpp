// The system's error texts: as the system gives them, and as one line with or without
// the final full stop.
#include <fw/SystemError.h>

#include <gtest/gtest.h>

#include <string>

namespace {

TEST(SystemError, TextAsGivenAndLineWithOrWithoutItsFullStop) {
    for (DWORD code : {DWORD{ERROR_FILE_NOT_FOUND}, DWORD{ERROR_ACCESS_DENIED}, DWORD{ERROR_MOD_NOT_FOUND}}) {
        const std::string text = fw::SystemErrorText(code);
        ASSERT_GT(text.size(), 3u) << code;
        ASSERT_EQ(text.substr(text.size() - 3), ".\r\n") << code;
        EXPECT_EQ(fw::SystemErrorLine(code), text.substr(0, text.size() - 2)) << code;
        EXPECT_EQ(fw::SystemErrorLine(code, true), text.substr(0, text.size() - 3)) << code;
    }
}

TEST(SystemError, ACodeWithoutTextIsNamedByItsNumber) {
    const DWORD unknown = 0x2000DEAD;
    EXPECT_EQ(fw::SystemErrorText(unknown), "");
    EXPECT_EQ(fw::SystemErrorLine(unknown), "error 536927917");
    EXPECT_EQ(fw::SystemErrorLine(unknown, true), "error 536927917");
}

} // namespace

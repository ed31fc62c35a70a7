// A private working folder: unique under the temporary folder, and gone with everything
// in it, read-only files and sub-folders included.
#include <fw/WorkFolder.h>

#include <gtest/gtest.h>
#include <windows.h>

#include <string>

namespace {

// Works for files and folders alike, since both have attributes.
bool Exists(const std::string& path) { return GetFileAttributesA(path.c_str()) != INVALID_FILE_ATTRIBUTES; }

// Returns void because ASSERT_NE needs that; a failure leaves only this helper, not the calling
// test. The handle is closed so that it can't block the later removal.
void Touch(const std::string& path) {
    HANDLE file = CreateFileA(path.c_str(), GENERIC_WRITE, 0, nullptr, CREATE_ALWAYS, FILE_ATTRIBUTE_NORMAL, nullptr);
    ASSERT_NE(file, INVALID_HANDLE_VALUE) << path;
    DWORD written = 0;
    WriteFile(file, "x", 1, &written, nullptr);
    CloseHandle(file);
}

TEST(WorkFolder, UniqueUnderTheTemporaryFolderAndRemovedWithEverythingInIt) {
    char temporary[MAX_PATH] = {};
    GetTempPathA(sizeof(temporary), temporary);
    std::string kept;
    {
        fw::CWorkFolder first, second;
        ASSERT_TRUE(first.Create("fwtest"));
        ASSERT_TRUE(second.Create("fwtest"));
        EXPECT_NE(first.Path(), second.Path());
        // rfind with start position 0 can match only at the front, so a result of 0 means "begins
        // with".
        EXPECT_EQ(first.Path().rfind(std::string(temporary) + "fwtest-", 0), 0u) << first.Path();
        EXPECT_EQ(first.Path().back(), '\\');
        Touch(first.File("report.txt"));
        Touch(first.File("bank.94b"));
        // Windows refuses to delete a read-only file, so Remove has to clear the attribute first.
        SetFileAttributesA(first.File("bank.94b").c_str(), FILE_ATTRIBUTE_READONLY);
        ASSERT_TRUE(CreateDirectoryA(first.File("sub").c_str(), nullptr));
        Touch(first.File("sub\\wave.wav"));
        // Copied beforehand, because Remove empties Path().
        const std::string path = first.Path();
        EXPECT_TRUE(first.Remove());
        EXPECT_FALSE(Exists(path));
        EXPECT_TRUE(first.Path().empty());
        EXPECT_TRUE(first.Remove());  // nothing left to remove

        Touch(second.File("left.tmp"));
        kept = second.Path();
        // After the move only `moved` names the folder, so the destructor of `second` has nothing
        // to delete.
        fw::CWorkFolder moved(std::move(second));
        EXPECT_TRUE(second.Path().empty());
        EXPECT_EQ(moved.Path(), kept);
    }
    // The destructor of the folder's last holder removed it.
    EXPECT_FALSE(Exists(kept));
}

} // namespace

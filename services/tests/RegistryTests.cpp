// Registry profile store against Wine's real registry.
#include <gtest/gtest.h>

#include <shlwapi.h>

#include <cstring>
#include <string>

#include "Lumora.h"

namespace {

// Each test works below its own key, removed afterwards.
class RegistryStore : public ::testing::Test {
protected:
    void SetUp() override {
        const auto* info = ::testing::UnitTest::GetInstance()->current_test_info();
        // The process id keeps test programs running at the same time out of each other's keys.
        root_ = std::string("SOFTWARE\\Quadrel Tests\\") + info->name() + "-" + std::to_string(GetCurrentProcessId());
        SetRegRootLocation(root_.c_str());
    }
    void TearDown() override {
        // SHDeleteKeyA removes the key with everything below it, so tests may create any sections
        // under root_ without cleaning up.
        SHDeleteKeyA(HKEY_LOCAL_MACHINE, root_.c_str());
        SetRegRootLocation("");
    }
    // Writes through the Windows API directly, so a test can choose the type and the exact byte
    // count, even 0. It returns void because ASSERT_EQ leaves the function with a plain return.
    void PutRaw(const char* section, const char* name, DWORD type, const void* data, DWORD size) {
        std::string path = root_ + (section ? std::string("\\") + section : "");
        HKEY key = nullptr;
        ASSERT_EQ(RegCreateKeyExA(HKEY_LOCAL_MACHINE, path.c_str(), 0, nullptr, 0, KEY_ALL_ACCESS, nullptr, &key,
                                  nullptr), ERROR_SUCCESS);
        ASSERT_EQ(RegSetValueExA(key, name, 0, type, static_cast<const BYTE*>(data), size), ERROR_SUCCESS);
        RegCloseKey(key);
    }
    // Besides the text, each call leaves its return value in last_ and the size in lastSize_. The
    // next call overwrites both, so check them right after the read they belong to.
    std::string ReadString(const char* section, const char* name, const char* root = "") {
        char buffer[256] = "untouched";
        DWORD size = sizeof(buffer);
        last_ = GetRegPrivateProfileString(section, name, "default", buffer, &size, root);
        lastSize_ = size;
        return buffer;
    }

    std::string root_;
    BOOL last_ = FALSE;
    DWORD lastSize_ = 0;
};

TEST_F(RegistryStore, WriteCreatesTheWholePathAndReadsBack) {
    EXPECT_EQ(WriteRegPrivateProfileString("General", "DSP Dll", "Pendrel.dll", ""), TRUE);
    EXPECT_EQ(ReadString("General", "DSP Dll"), "Pendrel.dll");
    EXPECT_EQ(last_, TRUE);
    EXPECT_EQ(lastSize_, sizeof("Pendrel.dll"));  // the NUL is stored with the text

    // Written with a null root and read back with an empty one: both must lead to the same
    // settings root.
    EXPECT_EQ(WriteRegPrivateProfileDWORD("Deep\\Nested\\Section", "Count", 0x12345678, nullptr), TRUE);
    DWORD value = 0;
    EXPECT_EQ(GetRegPrivateProfileDWORD("Deep\\Nested\\Section", "Count", 7, &value, ""), TRUE);
    EXPECT_EQ(value, 0x12345678u);
}

TEST_F(RegistryStore, NullOrEmptySectionAddressesTheRootKey) {
    // Each value is written with one form of the section and read with the other, which shows that
    // null and empty reach the same key.
    WriteRegPrivateProfileString(nullptr, "Name", "at root", nullptr);
    EXPECT_EQ(ReadString("", "Name"), "at root");
    WriteRegPrivateProfileString("", "Other", "also at root", "");
    EXPECT_EQ(ReadString(nullptr, "Other"), "also at root");
}

TEST_F(RegistryStore, ExplicitRootReplacesTheSettingsRoot) {
    // This root lies below root_, so TearDown removes it as well.
    const std::string other = root_ + "\\Elsewhere";
    WriteRegPrivateProfileString("Sect", "Where", "explicit", other.c_str());
    EXPECT_EQ(ReadString("Sect", "Where", other.c_str()), "explicit");
    EXPECT_EQ(ReadString("Sect", "Where"), "default");  // not under the settings root
    EXPECT_EQ(last_, FALSE);
}

TEST_F(RegistryStore, MissingValuesAndKeysGiveTheDefault) {
    EXPECT_EQ(ReadString("No Such Section", "Name"), "default");
    EXPECT_EQ(last_, FALSE);
    EXPECT_EQ(lastSize_, 0u);

    char buffer[16] = "untouched";
    DWORD size = sizeof(buffer);
    // A null default counts as an empty text, and the buffer is still written.
    EXPECT_EQ(GetRegPrivateProfileString("None", "Name", nullptr, buffer, &size, ""), FALSE);
    EXPECT_STREQ(buffer, "");

    DWORD value = 0;
    // FALSE doesn't mean the output was left alone: value now holds the default. Callers that only
    // want a usable value can ignore the result.
    EXPECT_EQ(GetRegPrivateProfileDWORD("None", "Count", 42, &value, ""), FALSE);
    EXPECT_EQ(value, 42u);

    BYTE bytes[8] = {};
    size = sizeof(bytes);
    EXPECT_EQ(GetRegPrivateProfileBinaryData("None", "Blob", bytes, &size, ""), 0u);
    EXPECT_EQ(size, 0u);
}

TEST_F(RegistryStore, DefaultIsCutToTheDestination) {
    char buffer[4];
    DWORD size = sizeof(buffer);
    // Four bytes hold three characters and the NUL, hence "lon".
    EXPECT_EQ(GetRegPrivateProfileString("None", "Name", "longer default", buffer, &size, ""), FALSE);
    EXPECT_STREQ(buffer, "lon");
}

TEST_F(RegistryStore, DwordReadTakesAnyFourByteValueAsStored) {
    // Only the size decides, not the type: "abc" with its NUL is 4 bytes and reads as 0x00636261,
    // lowest byte first. The 2 bytes of "a" are refused and give the default 9.
    PutRaw("S", "Four", REG_SZ, "abc", 4);
    PutRaw("S", "Two", REG_SZ, "a", 2);
    DWORD value = 0;
    EXPECT_EQ(GetRegPrivateProfileDWORD("S", "Four", 9, &value, ""), TRUE);
    EXPECT_EQ(value, 'a' | 'b' << 8 | 'c' << 16);
    EXPECT_EQ(GetRegPrivateProfileDWORD("S", "Two", 9, &value, ""), FALSE);
    EXPECT_EQ(value, 9u);
}

TEST_F(RegistryStore, BinaryDataComesBackAsStored) {
    // The 0 in the middle would end a copy made as text after two bytes.
    const BYTE blob[5] = {1, 2, 0, 4, 5};
    PutRaw("S", "Blob", REG_BINARY, blob, sizeof(blob));
    BYTE read[16] = {};
    DWORD size = sizeof(read);
    EXPECT_EQ(GetRegPrivateProfileBinaryData("S", "Blob", read, &size, ""), 5u);
    EXPECT_EQ(size, 5u);
    EXPECT_EQ(std::memcmp(read, blob, 5), 0);
}

TEST_F(RegistryStore, ValueLargerThanTheDestinationIsRefusedNotOverrun) {
    WriteRegPrivateProfileString("S", "Long", "0123456789", "");
    // The text needs 11 bytes with its NUL but only 8 are offered. The last 4 bytes of the buffer
    // lie outside that size and must keep their filler.
    char buffer[8 + 4];
    std::memset(buffer, 'x', sizeof(buffer));
    DWORD size = 8;
    EXPECT_EQ(GetRegPrivateProfileString("S", "Long", "dflt", buffer, &size, ""), FALSE);
    EXPECT_STREQ(buffer, "dflt");
    EXPECT_EQ(std::string(buffer + 8, 4), "xxxx");
}

TEST_F(RegistryStore, NoRoomMeansNothingIsWritten) {
    // Zero bytes of data fit into a destination of size 0, so this case shows that not even a
    // terminator is added there. "Text" doesn't fit, and "Missing" would call for the default.
    PutRaw("S", "Empty", REG_SZ, "", 0);
    WriteRegPrivateProfileString("S", "Text", "abc", "");
    char buffer[8];
    for (const char* name : {"Empty", "Text", "Missing"}) {
        std::memset(buffer, 'x', sizeof(buffer));
        DWORD size = 0;
        // The destination starts at buffer + 4: nothing before or at it may change.
        EXPECT_EQ(GetRegPrivateProfileString("S", name, "dflt", buffer + 4, &size, ""), FALSE) << name;
        EXPECT_EQ(size, 0u) << name;
        EXPECT_EQ(std::string(buffer, sizeof(buffer)), std::string(sizeof(buffer), 'x')) << name;
    }
    // A null size pointer is treated like a size of 0.
    EXPECT_EQ(GetRegPrivateProfileString("S", "Text", "dflt", buffer, nullptr, ""), FALSE);
}

TEST_F(RegistryStore, OverlongPathIsRefusedForReadAndWrite) {
    const std::string section(2100, 's');
    WriteRegPrivateProfileString(section.c_str(), "Name", "never", "");
    // "never" would come back if the text had been stored where this read looks; the default shows
    // it was not.
    EXPECT_EQ(ReadString(section.c_str(), "Name"), "default");
    EXPECT_EQ(last_, FALSE);
}

TEST(SecurityAttributes, NullAccessListGivesAnOpenDescriptor) {
    SECURITY_ATTRIBUTES attributes = {};
    SECURITY_DESCRIPTOR descriptor = {};
    // The attributes only point to the descriptor, so the descriptor must live as long as they are
    // in use.
    ASSERT_EQ(SetMySecurityAttributes(&attributes, FALSE, &descriptor, TRUE, nullptr, FALSE), TRUE);
    // Three fields of 4 bytes each, which is the size in a 32-bit program.
    EXPECT_EQ(attributes.nLength, 12u);
    EXPECT_EQ(attributes.lpSecurityDescriptor, &descriptor);
    EXPECT_EQ(attributes.bInheritHandle, FALSE);
    BOOL present = FALSE, defaulted = TRUE;
    // The start values are the opposite of the expected ones, so the query must really write them.
    // A list that is present but null grants access to everyone; an empty list would deny it to
    // everyone.
    PACL acl = reinterpret_cast<PACL>(1);
    ASSERT_TRUE(GetSecurityDescriptorDacl(&descriptor, &present, &acl, &defaulted));
    EXPECT_TRUE(present);
    EXPECT_EQ(acl, nullptr);
}

} // namespace

// Every deliverable carries its texts only in the six interface languages and a complete
// version record. A text table under another sub-language (0x0C0A instead of 0x040A, say)
// would never be found and the program would silently speak English.
#include <gtest/gtest.h>

#include <windows.h>

#include <set>
#include <sstream>
#include <string>
#include <vector>

#include "ProgramTests.h"

namespace {

std::vector<std::string> Deliverables() {
    std::vector<std::string> names;
    std::stringstream list(QUADREL_DELIVERABLES);
    for (std::string name; std::getline(list, name, ',');)
        names.push_back(name);
    return names;
}

std::string BesideThisTest(const std::string& name) { return quadrel_test::BinaryFolder() + name; }

BOOL CALLBACK CollectLanguage(HMODULE, LPCSTR, LPCSTR, WORD language, LONG_PTR found) {
    reinterpret_cast<std::set<WORD>*>(found)->insert(language);
    return TRUE;
}

BOOL CALLBACK CollectName(HMODULE module, LPCSTR type, LPSTR name, LONG_PTR found) {
    EnumResourceLanguagesA(module, type, name, CollectLanguage, found);
    return TRUE;
}

std::set<WORD> LanguagesOf(HMODULE module, LPCSTR type) {
    std::set<WORD> languages;
    EnumResourceNamesA(module, type, CollectName, reinterpret_cast<LONG_PTR>(&languages));
    return languages;
}

TEST(BinaryResources, TextsAndMenusUseOnlyTheSixLanguages) {
    const std::set<WORD> allowed = {0x409, 0x407, 0x40A, 0x40C, 0x410, 0x413};
    for (const std::string& name : Deliverables()) {
        HMODULE module = LoadLibraryExA(BesideThisTest(name).c_str(), nullptr, LOAD_LIBRARY_AS_DATAFILE);
        ASSERT_NE(module, nullptr) << name;
        for (LPCSTR type : {reinterpret_cast<LPCSTR>(RT_STRING), reinterpret_cast<LPCSTR>(RT_MENU)}) {
            for (WORD language : LanguagesOf(module, type))
                EXPECT_TRUE(allowed.count(language)) << name << " has resources in language 0x" << std::hex << language;
        }
        const std::set<WORD> strings = LanguagesOf(module, reinterpret_cast<LPCSTR>(RT_STRING));
        if (!strings.empty()) {
            EXPECT_TRUE(strings.count(0x409)) << name << " has texts but none in US English";
        }
        FreeLibrary(module);
    }
}

std::string VersionValue(const std::vector<char>& record, const char* value) {
    char* text = nullptr;
    UINT length = 0;
    const std::string path = std::string("\\StringFileInfo\\040904b0\\") + value;
    if (!VerQueryValueA(record.data(), path.c_str(), reinterpret_cast<void**>(&text), &length) || !text)
        return {};
    return std::string(text, length ? length - 1 : 0);
}

TEST(BinaryResources, EveryBinaryHasACompleteVersionRecord) {
    for (const std::string& name : Deliverables()) {
        const std::string path = BesideThisTest(name);
        DWORD ignored = 0;
        const DWORD size = GetFileVersionInfoSizeA(path.c_str(), &ignored);
        ASSERT_GT(size, 0u) << name;
        std::vector<char> record(size);
        ASSERT_TRUE(GetFileVersionInfoA(path.c_str(), 0, size, record.data())) << name;
        for (const char* value : {"FileDescription", "FileVersion", "ProductName", "ProductVersion", "LegalCopyright"})
            EXPECT_FALSE(VersionValue(record, value).empty()) << name << " lacks " << value;
        EXPECT_EQ(VersionValue(record, "OriginalFilename"), name);
    }
}

} // namespace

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

// Splits the comma-separated list that the build passes in as a macro. Names are not trimmed, so a
// blank after a comma would become part of the file name.
std::vector<std::string> Deliverables() {
    std::vector<std::string> names;
    std::stringstream list(QUADREL_DELIVERABLES);
    for (std::string name; std::getline(list, name, ',');)
        names.push_back(name);
    return names;
}

std::string BesideThisTest(const std::string& name) { return quadrel_test::BinaryFolder() + name; }

// `found` is the address of the caller's set, passed through the enumeration as an integer. The
// set folds repeated languages into one, and TRUE keeps the enumeration going.
BOOL CALLBACK CollectLanguage(HMODULE, LPCSTR, LPCSTR, WORD language, LONG_PTR found) {
    reinterpret_cast<std::set<WORD>*>(found)->insert(language);
    return TRUE;
}

// The middle level of the walk: for each resource name of the type it lists the languages that
// name exists in. The name may be an integer id in pointer form, so it is handed on untouched and
// not read as a string.
BOOL CALLBACK CollectName(HMODULE module, LPCSTR type, LPSTR name, LONG_PTR found) {
    EnumResourceLanguagesA(module, type, name, CollectLanguage, found);
    return TRUE;
}

// The enumeration runs its callbacks before it returns, so the address of a local set is good for
// its whole length. A module without resources of this type gives an empty set.
std::set<WORD> LanguagesOf(HMODULE module, LPCSTR type) {
    std::set<WORD> languages;
    EnumResourceNamesA(module, type, CollectName, reinterpret_cast<LONG_PTR>(&languages));
    return languages;
}

TEST(BinaryResources, TextsAndMenusUseOnlyTheSixLanguages) {
    // A language id holds the primary language in its low ten bits and the sub-language above
    // them: 0x40A is sub-language 1 of language 0x0A, while 0xC0A is sub-language 3 of the same
    // language and so not in the set.
    const std::set<WORD> allowed = {0x409, 0x407, 0x40A, 0x40C, 0x410, 0x413};
    for (const std::string& name : Deliverables()) {
        // Loading as a data file maps the binary for its resources without running its code or
        // resolving its imports, so programs and libraries can be handled alike.
        HMODULE module = LoadLibraryExA(BesideThisTest(name).c_str(), nullptr, LOAD_LIBRARY_AS_DATAFILE);
        ASSERT_NE(module, nullptr) << name;
        for (LPCSTR type : {reinterpret_cast<LPCSTR>(RT_STRING), reinterpret_cast<LPCSTR>(RT_MENU)}) {
            for (WORD language : LanguagesOf(module, type))
                EXPECT_TRUE(allowed.count(language)) << name << " has resources in language 0x" << std::hex << language;
        }
        // A binary with no string table at all is accepted; one that has texts must include US
        // English.
        const std::set<WORD> strings = LanguagesOf(module, reinterpret_cast<LPCSTR>(RT_STRING));
        if (!strings.empty()) {
            EXPECT_TRUE(strings.count(0x409)) << name << " has texts but none in US English";
        }
        FreeLibrary(module);
    }
}

// Looks only in the block 040904b0, which is language 0x0409 with code page 0x04b0 (1200,
// Unicode); a record under another block reads as empty. The text found lies inside `record`, so
// it is copied out.
std::string VersionValue(const std::vector<char>& record, const char* value) {
    char* text = nullptr;
    UINT length = 0;
    const std::string path = std::string("\\StringFileInfo\\040904b0\\") + value;
    if (!VerQueryValueA(record.data(), path.c_str(), reinterpret_cast<void**>(&text), &length) || !text)
        return {};
    // The length includes the terminator: "1.0" is reported as 4 and copied as 3 characters. The
    // test for zero keeps the unsigned subtraction from wrapping around.
    return std::string(text, length ? length - 1 : 0);
}

TEST(BinaryResources, EveryBinaryHasACompleteVersionRecord) {
    for (const std::string& name : Deliverables()) {
        const std::string path = BesideThisTest(name);
        DWORD ignored = 0;
        const DWORD size = GetFileVersionInfoSizeA(path.c_str(), &ignored);
        // A size of 0 means that no version record could be found, and there would be nothing to
        // read below.
        ASSERT_GT(size, 0u) << name;
        std::vector<char> record(size);
        ASSERT_TRUE(GetFileVersionInfoA(path.c_str(), 0, size, record.data())) << name;
        for (const char* value : {"FileDescription", "FileVersion", "ProductName", "ProductVersion", "LegalCopyright"})
            EXPECT_FALSE(VersionValue(record, value).empty()) << name << " lacks " << value;
        // The comparison is exact, letter case included, so renaming a binary means changing its
        // version record as well.
        EXPECT_EQ(VersionValue(record, "OriginalFilename"), name);
    }
}

// The images of an icon group, in the group's order: one program's icon looks the same
// wherever it is shown.
std::vector<std::vector<char>> IconImages(HMODULE module, WORD group) {
    // Stays empty when the group is missing or shorter than its header, so a caller that compares
    // two results has to rule out two empty ones.
    std::vector<std::vector<char>> images;
    HRSRC found = FindResourceA(module, MAKEINTRESOURCEA(group), reinterpret_cast<LPCSTR>(RT_GROUP_ICON));
    const auto* directory = static_cast<const BYTE*>(found ? LockResource(LoadResource(module, found)) : nullptr);
    if (!directory || SizeofResource(module, found) < 6)
        return images;
    // The count is in bytes 4 and 5, low byte first: 3 and 0 mean three images.
    const WORD count = static_cast<WORD>(directory[4] | directory[5] << 8);
    // 6-byte header, then 14-byte entries whose last two bytes name the RT_ICON.
    for (WORD i = 0; i < count && 6u + 14u * (i + 1u) <= SizeofResource(module, found); ++i) {
        // Entry 1 starts at byte 20 and its id is in bytes 32 and 33; the loop's bound has already
        // made sure that the group holds 34 bytes.
        const BYTE* entry = directory + 6 + 14 * i;
        const WORD id = static_cast<WORD>(entry[12] | entry[13] << 8);
        HRSRC image = FindResourceA(module, MAKEINTRESOURCEA(id), reinterpret_cast<LPCSTR>(RT_ICON));
        const auto* bytes = static_cast<const char*>(image ? LockResource(LoadResource(module, image)) : nullptr);
        // An image that cannot be found adds an empty element, since both pointers are then null.
        // This keeps the later images at their positions for the comparison.
        images.emplace_back(bytes, bytes ? bytes + SizeofResource(module, image) : bytes);
    }
    return images;
}

TEST(BinaryResources, MessageBoxesShowTheProgramsOwnIcon) {
    // program, its window icon, the icon the shared library shows for its application id
    struct Case {
        const char* program;
        WORD windowIcon;
        WORD libraryIcon;
    };
    // The same icon has a different id in the program and in the library, so the contents are
    // compared and not the numbers.
    const Case cases[] = {{"Tessaly.exe", 128, 193}, {"Ravelo.exe", 212, 136}, {"QuadrelManager.exe", 137, 142}};
    HMODULE library = LoadLibraryExA(BesideThisTest("Lumora.dll").c_str(), nullptr, LOAD_LIBRARY_AS_DATAFILE);
    ASSERT_NE(library, nullptr);
    for (const Case& c : cases) {
        HMODULE program = LoadLibraryExA(BesideThisTest(c.program).c_str(), nullptr, LOAD_LIBRARY_AS_DATAFILE);
        ASSERT_NE(program, nullptr) << c.program;
        const auto own = IconImages(program, c.windowIcon);
        // Needed beside the comparison below: if both groups were missing, two empty lists would
        // compare equal.
        EXPECT_FALSE(own.empty()) << c.program;
        EXPECT_TRUE(own == IconImages(library, c.libraryIcon)) << c.program;
        // `own` holds copies of the bytes, so it does not depend on the module staying loaded.
        FreeLibrary(program);
    }
    FreeLibrary(library);
}

} // namespace

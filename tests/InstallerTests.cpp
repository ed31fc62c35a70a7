// The release's installer under Wine: a silent install into a folder with a blank in its
// name puts every file, setting, Start menu entry and key in place; the silent uninstall
// takes them all away and leaves the user's own banks and presets.
#include <gtest/gtest.h>

#include <windows.h>
#include <shlobj.h>
#include <shlwapi.h>

#include <string>
#include <vector>

namespace {

// This process's number, for a folder of its own.
const std::string kSuffix = std::to_string(GetCurrentProcessId());

const char kProductKey[] = "SOFTWARE\\Torvane Corporation\\Quadrel Series";
const char kRunKey[] = "Software\\Microsoft\\Windows\\CurrentVersion\\Run";
const char kUninstallKey[] = "Software\\Microsoft\\Windows\\CurrentVersion\\Uninstall\\Quadrel Series";
const char kMediaKey[] = "System\\CurrentControlSet\\control\\MediaResources\\Ardel";

bool Exists(const std::string& path) { return GetFileAttributesA(path.c_str()) != INVALID_FILE_ATTRIBUTES; }

// The value as a string, or "<absent>".
std::string Value(const char* key, const char* name) {
    char data[1024] = {};
    DWORD size = sizeof(data);
    DWORD type = 0;
    if (SHGetValueA(HKEY_LOCAL_MACHINE, key, name, &type, data, &size) != ERROR_SUCCESS)
        return "<absent>";
    return type == REG_DWORD ? std::to_string(*reinterpret_cast<DWORD*>(data)) : std::string(data);
}

bool KeyExists(const char* key) {
    HKEY opened = nullptr;
    if (RegOpenKeyExA(HKEY_LOCAL_MACHINE, key, 0, KEY_READ, &opened) != ERROR_SUCCESS)
        return false;
    RegCloseKey(opened);
    return true;
}

// Runs a command line to its end; its exit code, or -1.
long RunToEnd(std::string commandLine) {
    STARTUPINFOA startup = {sizeof(startup)};
    PROCESS_INFORMATION started = {};
    if (!CreateProcessA(nullptr, commandLine.data(), nullptr, nullptr, FALSE, 0, nullptr, nullptr, &startup, &started))
        return -1;
    WaitForSingleObject(started.hProcess, 120000);
    DWORD code = 0;
    GetExitCodeProcess(started.hProcess, &code);
    CloseHandle(started.hThread);
    CloseHandle(started.hProcess);
    return static_cast<long>(code);
}

std::string StartMenuFolder() {
    char programs[MAX_PATH] = {};
    SHGetFolderPathA(nullptr, CSIDL_COMMON_PROGRAMS, nullptr, 0, programs);
    return std::string(programs) + "\\Quadrel Series\\";
}

void WriteText(const std::string& path) {
    HANDLE file = CreateFileA(path.c_str(), GENERIC_WRITE, 0, nullptr, CREATE_ALWAYS, FILE_ATTRIBUTE_NORMAL, nullptr);
    ASSERT_NE(file, INVALID_HANDLE_VALUE) << path;
    DWORD written = 0;
    WriteFile(file, "mine", 4, &written, nullptr);
    CloseHandle(file);
}

TEST(Installer, SilentInstallThenSilentUninstallLeavesOnlyTheUsersFiles) {
    const std::string folder = "C:\\Quadrel Series test " + kSuffix;
    // NSIS takes the folder as the rest of the command line, blanks and all, unquoted.
    ASSERT_EQ(RunToEnd("\"" QUADREL_INSTALLER "\" /S /D=" + folder), 0);

    const std::vector<std::string> installed = {
        "Tessaly.exe", "Ravelo.exe", "QuadrelManager.exe", "Pendrel.dll", "Lumora.dll", "Brisane.dll",
        "VirtualCard.exe", "Ondrix.dll", "Banks\\GM_GS.94b", "Presets\\Default.sfx", "Uninstall.exe"};
    for (const std::string& file : installed)
        EXPECT_TRUE(Exists(folder + "\\" + file)) << file;
    for (const char* link : {"Tessaly Bank Manager.lnk", "Ravelo Effects Console.lnk", "Quadrel Series Manager.lnk"})
        EXPECT_TRUE(Exists(StartMenuFolder() + link)) << link;

    const std::string manager = kProductKey + std::string("\\Taskbar-Icon\\General");
    EXPECT_EQ(Value(kProductKey, "Driver Name"), "Ondrix");
    EXPECT_EQ(Value(kProductKey, "No Protection"), "0");
    EXPECT_EQ(Value((kProductKey + std::string("\\Memory Manager\\General")).c_str(), "DSP Dll"), "Pendrel.dll");
    EXPECT_EQ(Value((kProductKey + std::string("\\Effects Manager\\General")).c_str(), "DSP Dll"), "Pendrel.dll");
    EXPECT_EQ(Value(manager.c_str(), "Tessaly Path"), "\"" + folder + "\\Tessaly.exe\"");
    EXPECT_EQ(Value(manager.c_str(), "Ravelo Path"), "\"" + folder + "\\Ravelo.exe\"");
    EXPECT_EQ(Value((kProductKey + std::string("\\Taskbar-Icon\\Menu Entry 04")).c_str(), "Menu Command"), "Exit");
    EXPECT_EQ(Value(kRunKey, "Quadrel Series Manager"), "\"" + folder + "\\QuadrelManager.exe\" /BOOTUP");
    EXPECT_EQ(Value(kMediaKey, "Sound"), folder + "\\Banks\\GM_GS.94b");
    EXPECT_EQ(Value(kUninstallKey, "DisplayName"), "Quadrel Series");
    EXPECT_EQ(Value(kUninstallKey, "QuietUninstallString"), "\"" + folder + "\\Uninstall.exe\" /S");

    // The user's own bank and presets, beside the installed ones.
    WriteText(folder + "\\Banks\\mine.94b");
    WriteText(folder + "\\Presets\\mine.sfx");
    // The uninstaller runs a copy of itself and returns at once: wait for it to be done.
    ASSERT_EQ(RunToEnd("\"" + folder + "\\Uninstall.exe\" /S"), 0);
    for (int i = 0; i < 600 && (Exists(folder + "\\Uninstall.exe") || KeyExists(kUninstallKey)); ++i)
        Sleep(100);

    for (const std::string& file : installed)
        EXPECT_FALSE(Exists(folder + "\\" + file)) << file;
    EXPECT_TRUE(Exists(folder + "\\Banks\\mine.94b"));
    EXPECT_TRUE(Exists(folder + "\\Presets\\mine.sfx"));
    EXPECT_FALSE(Exists(StartMenuFolder()));
    EXPECT_FALSE(KeyExists(kProductKey));
    EXPECT_FALSE(KeyExists(kUninstallKey));
    EXPECT_EQ(Value(kRunKey, "Quadrel Series Manager"), "<absent>");
    EXPECT_EQ(Value(kRunKey, "Quadrel Virtual Card"), "<absent>");
    EXPECT_EQ(Value(kMediaKey, "Sound"), "<absent>");

    for (const char* file : {"\\Banks\\mine.94b", "\\Presets\\mine.sfx"})
        DeleteFileA((folder + file).c_str());
    for (const char* sub : {"\\Banks", "\\Presets", ""})
        RemoveDirectoryA((folder + sub).c_str());
}

} // namespace

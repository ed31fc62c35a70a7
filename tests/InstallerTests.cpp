// The release's installer under Wine: a silent install into a folder with a blank in its
// name puts every file, setting, Start menu entry and key in place; the installed
// programs run from there against the installed virtual card, and the two logon entries
// bring the start-up banks in whichever order they start; the silent uninstall takes
// everything away and leaves the user's own banks and presets.
#include <gtest/gtest.h>

#include <windows.h>
#include <commctrl.h>
#include <objbase.h>
#include <psapi.h>
#include <shlobj.h>
#include <shlwapi.h>
#include <tlhelp32.h>

#include <fstream>
#include <functional>
#include <string>
#include <vector>

#include "BankFixture.h"
#include "CardClient.h"
#include "CardDeviceClient.h"
#include "CardReport.h"
#include "ProgramTests.h"
#include "cardmodel/MemoryMap.h"
#include "core/PresetImage.h"
#include "core/Settings.h"
#include "core/Volumes.h"
#include "tessaly_res.h"

namespace {

constexpr DWORD kGuardMilliseconds = 60000;

// This process's number, for names of its own.
const std::string kSuffix = std::to_string(GetCurrentProcessId());

const char kProductKey[] = "SOFTWARE\\Torvane Corporation\\Quadrel Series";
const char kRunKey[] = "Software\\Microsoft\\Windows\\CurrentVersion\\Run";
const char kUninstallKey[] = "Software\\Microsoft\\Windows\\CurrentVersion\\Uninstall\\Quadrel Series";
const char kMediaKey[] = "System\\CurrentControlSet\\control\\MediaResources\\Ardel";
const std::string kStartupKey = tessaly::kSettingsRoot + std::string("\\") + tessaly::kStartupSection;

bool Exists(const std::string& path) { return GetFileAttributesA(path.c_str()) != INVALID_FILE_ATTRIBUTES; }

// The value as a string (a dword in decimal), or "<absent>".
std::string Value(const std::string& key, const char* name) {
    char data[1024] = {};
    DWORD size = sizeof(data);
    DWORD type = 0;
    if (SHGetValueA(HKEY_LOCAL_MACHINE, key.c_str(), name, &type, data, &size) != ERROR_SUCCESS)
        return "<absent>";
    return type == REG_DWORD ? std::to_string(*reinterpret_cast<DWORD*>(data)) : std::string(data);
}

void PutValue(const std::string& key, const char* name, const std::string& text) {
    ASSERT_EQ(SHSetValueA(HKEY_LOCAL_MACHINE, key.c_str(), name, REG_SZ, text.c_str(),
                          static_cast<DWORD>(text.size() + 1)),
              static_cast<DWORD>(ERROR_SUCCESS));
}

bool KeyExists(const char* key) {
    HKEY opened = nullptr;
    if (RegOpenKeyExA(HKEY_LOCAL_MACHINE, key, 0, KEY_READ, &opened) != ERROR_SUCCESS)
        return false;
    RegCloseKey(opened);
    return true;
}

bool WaitUntil(const std::function<bool()>& done) { return quadrel_test::WaitUntil(done, kGuardMilliseconds); }

std::string StartMenuFolder() {
    char programs[MAX_PATH] = {};
    SHGetFolderPathA(nullptr, CSIDL_COMMON_PROGRAMS, nullptr, 0, programs);
    return std::string(programs) + "\\Quadrel Series\\";
}

// The program a shortcut starts, or "".
std::string ShortcutTarget(const std::string& link) {
    std::string target;
    IShellLinkA* shell = nullptr;
    if (FAILED(CoCreateInstance(CLSID_ShellLink, nullptr, CLSCTX_INPROC_SERVER, IID_IShellLinkA,
                                reinterpret_cast<void**>(&shell))))
        return target;
    IPersistFile* file = nullptr;
    if (SUCCEEDED(shell->QueryInterface(IID_IPersistFile, reinterpret_cast<void**>(&file)))) {
        const std::wstring wide(link.begin(), link.end());
        char path[MAX_PATH] = {};
        if (SUCCEEDED(file->Load(wide.c_str(), STGM_READ)) && SUCCEEDED(shell->GetPath(path, MAX_PATH, nullptr, 0)))
            target = path;
        file->Release();
    }
    shell->Release();
    return target;
}

void WriteFileBytes(const std::string& path, const std::vector<uint8_t>& bytes) {
    std::ofstream out(path, std::ios::binary);
    out.write(reinterpret_cast<const char*>(bytes.data()), static_cast<std::streamsize>(bytes.size()));
    ASSERT_TRUE(out.good()) << path;
}

// Every value of a settings file in REGEDIT4 form, as (key under HKLM, name, value as
// Value() gives it); a bare program name stands for the program's quoted path in `folder`.
struct SSettingValue {
    std::string key;
    std::string name;
    std::string value;
};
std::vector<SSettingValue> SettingsOfFile(const char* path, const std::string& folder) {
    std::vector<SSettingValue> values;
    std::ifstream in(path);
    EXPECT_TRUE(in.good()) << path;
    const std::string root = "HKEY_LOCAL_MACHINE\\";
    std::string key;
    for (std::string line; std::getline(in, line);) {
        if (!line.empty() && line.back() == '\r')
            line.pop_back();
        if (line.size() > 2 && line.front() == '[')
            key = line.substr(root.size() + 1, line.size() - root.size() - 2);
        if (line.empty() || line.front() != '"')
            continue;
        const size_t equals = line.find("\"=");
        const std::string name = line.substr(1, equals - 1);
        std::string value = line.substr(equals + 2);
        if (value.rfind("dword:", 0) == 0) {
            value = std::to_string(std::stoul(value.substr(6), nullptr, 16));
        } else {
            value = value.substr(1, value.size() - 2);
            if (value.size() > 4 && value.compare(value.size() - 4, 4, ".exe") == 0 &&
                value.find_first_of("\\: ") == std::string::npos)
                value = "\"" + folder + "\\" + value + "\"";
        }
        values.push_back({key, name, value});
    }
    return values;
}

// The image paths of the running processes whose program lies in `folder`.
std::vector<std::string> ProgramsRunningFrom(const std::string& folder) {
    std::vector<std::string> running;
    HANDLE snapshot = CreateToolhelp32Snapshot(TH32CS_SNAPPROCESS, 0);
    PROCESSENTRY32 entry = {};
    entry.dwSize = sizeof(entry);
    for (BOOL more = Process32First(snapshot, &entry); more; more = Process32Next(snapshot, &entry)) {
        HANDLE process = OpenProcess(PROCESS_QUERY_INFORMATION | PROCESS_VM_READ, FALSE, entry.th32ProcessID);
        if (!process)
            continue;
        char image[MAX_PATH] = {};
        if (GetModuleFileNameExA(process, nullptr, image, sizeof(image)) &&
            StrCmpNIA(image, folder.c_str(), static_cast<int>(folder.size())) == 0)
            running.push_back(image);
        CloseHandle(process);
    }
    CloseHandle(snapshot);
    return running;
}

// The bank manager's main window once it takes input: captioned "Tessaly", owned by
// nothing (its loading dialogs carry the same caption and have it as their owner).
HWND BankManagerWindow(DWORD id) {
    return quadrel_test::TopWindowOf(id, [](HWND window) {
        char text[64] = "";
        GetWindowTextA(window, text, sizeof(text));
        return std::string(text) == "Tessaly" && IsWindowVisible(window) && IsWindowEnabled(window) &&
               !GetWindow(window, GW_OWNER);
    });
}

BOOL CALLBACK MatchBankList(HWND window, LPARAM param) {
    if (GetDlgCtrlID(window) != IDC_LIST_BANKS)
        return TRUE;
    *reinterpret_cast<HWND*>(param) = window;
    return FALSE;
}

// A list view row's text in another process: the item and its text buffer must lie in
// that process's memory.
std::string RemoteListText(HWND list, int row, int column) {
    DWORD id = 0;
    GetWindowThreadProcessId(list, &id);
    HANDLE process = OpenProcess(PROCESS_VM_OPERATION | PROCESS_VM_READ | PROCESS_VM_WRITE, FALSE, id);
    if (!process)
        return "<no access>";
    char text[256] = {};
    auto* remote = static_cast<char*>(VirtualAllocEx(process, nullptr, 4096, MEM_COMMIT, PAGE_READWRITE));
    if (remote) {
        LVITEMA item = {};
        item.iSubItem = column;
        item.pszText = remote + sizeof(LVITEMA);
        item.cchTextMax = sizeof(text) - 1;
        if (WriteProcessMemory(process, remote, &item, sizeof(item), nullptr)) {
            SendMessageA(list, LVM_GETITEMTEXTA, static_cast<WPARAM>(row), reinterpret_cast<LPARAM>(remote));
            ReadProcessMemory(process, item.pszText, text, sizeof(text) - 1, nullptr);
        }
        VirtualFreeEx(process, remote, 0, MEM_RELEASE);
    }
    CloseHandle(process);
    return text;
}

// The test sounds the build put beside the programs: the ones an installation holds.
std::vector<std::string> BuildSounds() {
    std::vector<std::string> sounds;
    WIN32_FIND_DATAA found;
    HANDLE search = FindFirstFileA((quadrel_test::BinaryFolder() + "Sounds\\*.pcm").c_str(), &found);
    if (search == INVALID_HANDLE_VALUE)
        return sounds;
    do
        sounds.push_back(std::string("Sounds\\") + found.cFileName);
    while (FindNextFileA(search, &found));
    FindClose(search);
    return sounds;
}

std::vector<uint8_t> ReadFileBytes(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    return std::vector<uint8_t>(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

class InstalledSuite : public ::testing::Test {
protected:
    void SetUp() override {
        // Every program started from here finds the card on the test's own pipe.
        SetEnvironmentVariableA("QUADREL_CARD_PIPE", pipe_.c_str());
        CoInitialize(nullptr);
        ASSERT_FALSE(sounds_.empty()) << "the build put no test sounds beside the programs";
        installed_.insert(installed_.end(), sounds_.begin(), sounds_.end());
    }
    void TearDown() override {
        CoUninitialize();
        SetEnvironmentVariableA("QUADREL_CARD_PIPE", nullptr);
    }

    void Install();
    void CheckInstalledSettings();
    void BankManagerShowsTheDefaultBank();
    void LogonStartsTheProgramsWithTheCard(bool cardFirst);
    void Uninstall();

    // Runs a command line to its end; its exit code (-1 when it had to be ended).
    long RunToEnd(const std::string& line) { return programs_.ExitCode(programs_.StartCommandLine(line)); }
    bool Running(const PROCESS_INFORMATION& started) const { return quadrel_test::CStartedPrograms::Running(started); }
    std::vector<std::string> RunningFromInstallation() const { return ProgramsRunningFrom(folder_ + "\\"); }

    // The card's logon entry as it stands, on the test's pipe; returns once it serves.
    PROCESS_INFORMATION StartCard() {
        const PROCESS_INFORMATION card =
            programs_.StartCommandLine(Value(kRunKey, "Quadrel Virtual Card") + " /PIPE " + pipe_);
        EXPECT_TRUE(WaitUntil([&] { return client_.Open(pipe_) || !Running(card); }));
        return card;
    }
    void StopCard(const PROCESS_INFORMATION& card) {
        EXPECT_EQ(client_.Stop(), 0u);
        EXPECT_EQ(programs_.ExitCode(card), 0);
    }
    // Each of the card's eight slots as its bank's name ("-" for none) and priority.
    std::vector<std::string> CardSlots() {
        card::CardSnapshot snapshot;
        std::vector<uint16_t> words;
        if (client_.State(snapshot) != 0 ||
            client_.Peek(snapshot.mapAddress + cardmodel::kMapWords, cardmodel::kBankTableWords, words) != 0)
            return {"<card not read>"};
        std::vector<std::string> slots;
        for (const cardmodel::BankSlot& slot : cardmodel::BankTableFromWords(words.data())) {
            std::string name = cardctl::SlotName(slot);
            name.erase(name.find_last_not_of(' ') + 1);  // names are padded to eight
            slots.push_back(name + " " + std::to_string(slot.priority));
        }
        return slots;
    }
    // The card's master, line-in and MIDI volumes (left channel) and how often each was set.
    std::vector<std::pair<uint32_t, uint32_t>> CardMixer() {
        card::CCardDeviceClient devices;
        std::vector<card::MixerControl> controls;
        if (!devices.Open(pipe_) || devices.MixerState(controls) != 0)
            return {};
        std::vector<std::pair<uint32_t, uint32_t>> levels;
        for (const card::MixerControl& control : controls)
            levels.push_back({control.left, control.changes});
        return levels;
    }

    const std::string folder_ = "C:\\Quadrel Series test " + kSuffix;
    const std::string pipe_ = "\\\\.\\pipe\\quadrel-installed-" + kSuffix;
    const std::vector<std::string> sounds_ = BuildSounds();
    std::vector<std::string> installed_ = {
        "Tessaly.exe",      "Ravelo.exe",           "QuadrelManager.exe", "Pendrel.dll",     "Lumora.dll",
        "Brisane.dll",      "MxMidi32.dll",         "VirtualCard.exe",    "Ondrix.dll",      "Banks\\GM_GS.94b",
        "Presets\\Default.sfx", "Uninstall.exe"};
    quadrel_test::CStartedPrograms programs_{kGuardMilliseconds};
    card::CCardClient client_;
};

void InstalledSuite::Install() {
    // NSIS takes the folder as the rest of the command line, blanks and all, unquoted.
    ASSERT_EQ(RunToEnd("\"" QUADREL_INSTALLER "\" /S /D=" + folder_), 0);
    for (const std::string& file : installed_)
        EXPECT_TRUE(Exists(folder_ + "\\" + file)) << file;
    for (const std::string& sound : sounds_)
        EXPECT_EQ(ReadFileBytes(folder_ + "\\" + sound), ReadFileBytes(quadrel_test::BinaryFolder() + sound)) << sound;
    // The user's presets start as the factory ones.
    EXPECT_EQ(ReadFileBytes(folder_ + "\\Presets\\Zembra.sfx"), ReadFileBytes(folder_ + "\\Presets\\Default.sfx"));
    const std::pair<const char*, const char*> links[] = {{"Tessaly Bank Manager.lnk", "Tessaly.exe"},
                                                         {"Ravelo Effects Console.lnk", "Ravelo.exe"},
                                                         {"Quadrel Series Manager.lnk", "QuadrelManager.exe"}};
    for (const auto& [link, program] : links)
        EXPECT_EQ(ShortcutTarget(StartMenuFolder() + link), folder_ + "\\" + program) << link;
}

void InstalledSuite::CheckInstalledSettings() {
    // Everything a fresh installation's settings file holds, with the installed paths.
    const std::vector<SSettingValue> fresh = SettingsOfFile(QUADREL_DEFAULT_SETTINGS, folder_);
    EXPECT_GT(fresh.size(), 20u);
    for (const SSettingValue& setting : fresh)
        EXPECT_EQ(Value(setting.key, setting.name.c_str()), setting.value) << setting.key << " / " << setting.name;
    const std::string product = kProductKey;
    EXPECT_EQ(Value(product + "\\Taskbar-Icon\\General", "Tessaly Path"), "\"" + folder_ + "\\Tessaly.exe\"");
    EXPECT_EQ(Value(product + "\\Effects Manager\\Surround", "Wave Device Sub Name"), "Ardel 9407, Wave nb");
    // The folders a fresh installation's settings leave to the installer.
    EXPECT_EQ(Value(product + "\\Effects Manager\\General", "Data Path"), folder_ + "\\Presets");
    EXPECT_EQ(Value(product + "\\Effects Manager\\General", "Sound Path"), folder_ + "\\Sounds");
    EXPECT_EQ(Value(kRunKey, "Quadrel Series Manager"), "\"" + folder_ + "\\QuadrelManager.exe\" /BOOTUP");
    EXPECT_EQ(Value(kRunKey, "Quadrel Virtual Card"),
              "\"" + folder_ + "\\VirtualCard.exe\" /BANK \"" + folder_ + "\\Banks\\GM_GS.94b\"");
    EXPECT_EQ(Value(kMediaKey, "Sound"), folder_ + "\\Banks\\GM_GS.94b");
    EXPECT_EQ(Value(kUninstallKey, "DisplayName"), "Quadrel Series");
    EXPECT_EQ(Value(kUninstallKey, "QuietUninstallString"), "\"" + folder_ + "\\Uninstall.exe\" /S");
}

void InstalledSuite::BankManagerShowsTheDefaultBank() {
    const PROCESS_INFORMATION card = StartCard();
    const PROCESS_INFORMATION manager =
        programs_.StartCommandLine(ShortcutTarget(StartMenuFolder() + "Tessaly Bank Manager.lnk"));
    HWND window = nullptr;
    EXPECT_TRUE(WaitUntil([&] { return (window = BankManagerWindow(manager.dwProcessId)) || !Running(manager); }));
    if (window) {
        HWND list = nullptr;
        EnumChildWindows(window, MatchBankList, reinterpret_cast<LPARAM>(&list));
        EXPECT_NE(list, nullptr);
        // The card's default bank, the one the installation named, in slot 0 and nothing else.
        std::string first;
        EXPECT_TRUE(WaitUntil([&] { return (first = RemoteListText(list, 0, 0)).rfind("GM_GS", 0) == 0; })) << first;
        EXPECT_TRUE(first.size() > 4 && first.substr(first.size() - 4) == " (0)") << first;
        EXPECT_EQ(RemoteListText(list, 1, 0), "- Free Slot (1) -");
        PostMessageA(window, WM_COMMAND, IDCANCEL, 0);
    } else {
        ADD_FAILURE() << "the installed bank manager opened no window";
    }
    EXPECT_EQ(programs_.ExitCode(manager), 0);
    EXPECT_EQ(CardSlots()[0], "GM_GS 127");
    StopCard(card);
}

void InstalledSuite::LogonStartsTheProgramsWithTheCard(bool cardFirst) {
    PROCESS_INFORMATION card = {};
    if (cardFirst)
        card = StartCard();
    const PROCESS_INFORMATION manager = programs_.StartCommandLine(Value(kRunKey, "Quadrel Series Manager"));
    if (!cardFirst) {
        // Up before the card, the taskbar manager waits for it and starts nothing yet: a
        // bank manager or effects console started now would find no card.
        Sleep(1500);
        EXPECT_TRUE(Running(manager));
        EXPECT_EQ(RunningFromInstallation().size(), 1u) << ::testing::PrintToString(RunningFromInstallation());
        card = StartCard();
    }
    // The bank manager's boot-up run places the start-up bank beside the card's own.
    const std::vector<std::string> expected = {"GM_GS 127", "LOGONBNK 5", "- 0", "- 0", "- 0", "- 0", "- 0", "- 0"};
    EXPECT_TRUE(WaitUntil([&] { return CardSlots() == expected; })) << ::testing::PrintToString(CardSlots());
    // The effects console's boot-up run sets the start-up preset's line-in and MIDI volumes, read
    // from the installed presets file, and leaves the master.
    ravelo::EffectsPreset preset;
    ASSERT_TRUE(ravelo::PresetImage::Parse(ReadFileBytes(folder_ + "\\Presets\\Zembra.sfx")).Read(1, &preset));
    const std::vector<std::pair<uint32_t, uint32_t>> volumes = {
        {card::kMixerDefaultLevel, 0},
        {ravelo::LevelFromVolume(preset.Value(ravelo::field::Volume(0))), 1},
        {ravelo::LevelFromVolume(preset.Value(ravelo::field::Volume(1))), 1}};
    EXPECT_TRUE(WaitUntil([&] { return CardMixer() == volumes; })) << ::testing::PrintToString(CardMixer());

    EXPECT_EQ(RunToEnd("\"" + folder_ + "\\QuadrelManager.exe\" /EXIT"), 0);
    EXPECT_EQ(programs_.ExitCode(manager), 0);
    // The two boot-up runs end by themselves: only the card is left.
    EXPECT_TRUE(WaitUntil([&] { return RunningFromInstallation().size() == 1; }))
        << ::testing::PrintToString(RunningFromInstallation());
    StopCard(card);
}

void InstalledSuite::Uninstall() {
    ASSERT_TRUE(RunningFromInstallation().empty()) << ::testing::PrintToString(RunningFromInstallation());
    // The uninstaller runs a copy of itself and returns at once: wait for it to be done.
    ASSERT_EQ(RunToEnd("\"" + folder_ + "\\Uninstall.exe\" /S"), 0);
    EXPECT_TRUE(WaitUntil([&] { return !Exists(folder_ + "\\Uninstall.exe") && !KeyExists(kUninstallKey); }));

    for (const std::string& file : installed_)
        EXPECT_FALSE(Exists(folder_ + "\\" + file)) << file;
    EXPECT_FALSE(Exists(folder_ + "\\Sounds"));
    for (const char* mine : {"\\Banks\\mine.94b", "\\Presets\\Zembra.sfx"})
        EXPECT_TRUE(Exists(folder_ + mine)) << "the user's " << mine << " went";
    EXPECT_FALSE(Exists(StartMenuFolder()));
    EXPECT_FALSE(KeyExists(kProductKey));
    EXPECT_FALSE(KeyExists(kUninstallKey));
    EXPECT_EQ(Value(kRunKey, "Quadrel Series Manager"), "<absent>");
    EXPECT_EQ(Value(kRunKey, "Quadrel Virtual Card"), "<absent>");
    EXPECT_EQ(Value(kMediaKey, "Sound"), "<absent>");

    for (const char* file : {"\\Banks\\mine.94b", "\\Presets\\Zembra.sfx"})
        DeleteFileA((folder_ + file).c_str());
    for (const char* sub : {"\\Banks", "\\Presets", ""})
        RemoveDirectoryA((folder_ + sub).c_str());
}

TEST_F(InstalledSuite, InstallsRunsFromTheInstallationAtLogonAndUninstallsLeavingTheUsersFiles) {
    ASSERT_NO_FATAL_FAILURE(Install());
    CheckInstalledSettings();
    BankManagerShowsTheDefaultBank();

    // The user's own bank beside the installed one, loaded at start-up after the card's
    // default bank (kept in slot 0); the bank manager's boot-up run closes once it is
    // loaded. The effects console's boot-up run sends preset 1 of the user's presets.
    WriteFileBytes(folder_ + "\\Banks\\mine.94b", fixture::MakeBank(fixture::SmallBank("LOGONBNK", 5)));
    PutValue(kStartupKey, tessaly::StartupNameKey(0).c_str(), tessaly::kStartupReserved);
    PutValue(kStartupKey, tessaly::StartupNameKey(1).c_str(), folder_ + "\\Banks\\mine.94b");
    PutValue(kStartupKey, tessaly::StartupPriorityKey(1).c_str(), "5");
    PutValue(kStartupKey, tessaly::setting::kCloseOnceBanksLoaded.name, "Yes");
    const std::string effects = std::string(kProductKey) + "\\Effects Manager\\General";
    PutValue(effects, "Load Boot Preset", "Yes");
    PutValue(effects, "Boot Preset", "1");
    // The two logon entries are two values of one key: nobody guarantees their order.
    for (bool cardFirst : {true, false}) {
        SCOPED_TRACE(cardFirst ? "the card's entry first" : "the taskbar manager's entry first");
        LogonStartsTheProgramsWithTheCard(cardFirst);
    }
    Uninstall();
}

} // namespace

/*
 * Runs the console's windows inside the test process and drives them with window messages. SetUp
 * gives each test its own registry keys and folder, OpenPanel builds the store, console and panel
 * on a presets file, and TearDown removes it all. Select, Command and Click act on the open page
 * and then pump messages, so a test sees the effects on return. What reached the card is read from
 * its journal through Sent.
 */
#include "ConsoleFixture.h"

#include <shlwapi.h>

#include <filesystem>
#include <fstream>
#include <iterator>

#include "ControlText.h"
#include "Lumora.h"
#include "Texts.h"
#include "cardmodel/DeviceRequests.h"

namespace ravelo_test {

using namespace ravelo;

namespace {

// googletest owns the environment and deletes it after the run, so this pointer must not be freed
// here.
quadrel_test::CProgramTestCard* const g_environment = static_cast<quadrel_test::CProgramTestCard*>(
    ::testing::AddGlobalTestEnvironment(new quadrel_test::CProgramTestCard("quadrel-ravelo-tests-")));

} // namespace

card::VirtualCard& Card() { return g_environment->Card(); }

// A file that can't be opened gives an empty vector, the same as an empty file.
std::vector<uint8_t> ReadFile(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    return std::vector<uint8_t>(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

void WriteFile(const std::string& path, const std::vector<uint8_t>& bytes) {
    std::ofstream out(path, std::ios::binary | std::ios::trunc);
    out.write(reinterpret_cast<const char*>(bytes.data()), static_cast<std::streamsize>(bytes.size()));
}

std::vector<std::string> BoxTexts() { return quadrel_test::SharedBoxTexts(); }
void Answer(std::vector<UINT> answers) { quadrel_test::ScriptSharedBoxes(std::move(answers)); }

void Pump() {
    MSG message;
    for (int round = 0; round < 3; ++round) {
        while (PeekMessageA(&message, nullptr, 0, 0, PM_REMOVE)) {
            TranslateMessage(&message);
            DispatchMessageA(&message);
        }
        // The pause gives timers and other threads time to post further messages for the next
        // round.
        Sleep(10);
    }
}

bool PumpUntil(const std::function<bool()>& done, DWORD milliseconds) {
    // Only the sleeps count as waiting, so slow message handlers can make the real time longer
    // than the limit.
    for (DWORD waited = 0; !done() && waited < milliseconds; waited += 10) {
        MSG message;
        while (PeekMessageA(&message, nullptr, 0, 0, PM_REMOVE)) {
            TranslateMessage(&message);
            DispatchMessageA(&message);
        }
        Sleep(10);
    }
    // Asked once more, because the last round may have fulfilled the condition just as the time
    // ran out.
    return done();
}

std::string Sent(uint32_t from) {
    std::vector<DspControl> controls;
    // Other requests in the journal are skipped, as are commands without a value or with less than
    // a two-byte number. Input bytes 48, 0 with data byte 200 become "48:200".
    for (const card::JournalEntry& e : Card().Journal(from))
        if ((e.code == cardmodel::kRequestCommand || e.code == cardmodel::kRequestCommandAc) && !e.data.empty() &&
            e.input.size() >= 2) {
            DspControl c;
            c.number = static_cast<uint16_t>(e.input[0] | e.input[1] << 8);
            c.length = static_cast<uint8_t>(e.data.size() > 1 ? 2 : 1);
            for (uint8_t i = 0; i < c.length; ++i)
                c.bytes[i] = e.data[i];
            controls.push_back(c);
        }
    return ControlText(controls);
}

PresetImage Numbered(int count) {
    PresetImage image;
    for (int i = 0; i < count; ++i) {
        EffectsPreset preset;
        char name[16];
        snprintf(name, sizeof(name), "%03d", i);
        preset.SetName(i ? name : "Default");
        // The send equals the index, so a preset can still be recognised after its name or place
        // has changed.
        preset.Set(field::ReverbSend(1), i);
        preset.Set(field::Pitch(0), 64);
        image.Write(i, preset);
    }
    image.SetLastUsed(2);
    return image;
}

void ConsoleTest::SetUp() {
    const std::string name = ::testing::UnitTest::GetInstance()->current_test_info()->name();
    root_ = "SOFTWARE\\Quadrel Tests\\Ravelo\\" + name + "-" + Suffix();
    // The settings root is switched before the first WriteSetting, so the test's values go below
    // its own key.
    SetRegRootLocation(root_.c_str());
    productKey_ = root_ + "-product";
    SetProductKeyForTests(productKey_.c_str());
    WriteRegPrivateProfileDWORD(nullptr, "No Protection", 1, productKey_.c_str());
    folder_ = (std::filesystem::temp_directory_path() / ("ravelo-" + name + "-" + Suffix())).string();
    std::filesystem::create_directories(folder_);
    WriteSetting(setting::kDataPath, folder_);
    WriteSetting(setting::kDspDll, "Pendrel.dll");
    Card().Reset();
    Answer({});
}

void ConsoleTest::TearDown() {
    ClosePanel();
    ScriptDialogAnswers(nullptr, 0);
    SetProductKeyForTests(nullptr);
    SHDeleteKeyA(HKEY_LOCAL_MACHINE, root_.c_str());
    SHDeleteKeyA(HKEY_LOCAL_MACHINE, productKey_.c_str());
    // Windows refuses to delete a read-only file, so an attribute left by a test is cleared before
    // the folder is removed.
    SetFileAttributesA(Presets().c_str(), FILE_ATTRIBUTE_NORMAL);
    std::error_code ignored;
    // The error_code overload reports a failure without throwing, which keeps cleanup from ending
    // the test with an exception.
    std::filesystem::remove_all(folder_, ignored);
}

void ConsoleTest::LinkTheCardsMixer() {
    WriteSetting(setting::kMixerSubName, "Ardel 9407");
    WriteSetting(setting::kMasterVolumeId, "1");
    WriteSetting(setting::kLineVolumeId, "2");
    WriteSetting(setting::kMidiVolumeId, "3");
}

// The objects are built in order of dependence, and the members' declaration order destroys them
// the other way round. A failed ASSERT leaves only this function, so the calling test goes on.
void ConsoleTest::OpenPanel(const PresetImage& image) {
    WriteFile(Presets(), image.Serialise());
    ASSERT_TRUE(dsp_.Load("Pendrel.dll"));
    store_ = std::make_unique<CPresetStore>([] { return PresetsFilePath(RegistryReader()); });
    console_ = std::make_unique<CConsole>(dsp_, *store_);
    panel_ = std::make_unique<CMainPanel>(*console_, "Ravelo test " + Suffix());
    ASSERT_TRUE(panel_->Create());
    ASSERT_TRUE(panel_->General().IsWindow());
    Pump();
}

void ConsoleTest::ClosePanel() {
    // The window may never have been opened or may be gone already; then only the object is
    // released.
    if (panel_ && panel_->IsWindow())
        DestroyWindow(panel_->GetSafeHwnd());
    panel_.reset();
}

void ConsoleTest::Select(std::vector<int> entries) {
    const HWND list = Page().List().GetSafeHwnd();
    // Index -1 addresses every item, so the old selection is cleared first and an empty list
    // selects nothing.
    ListView_SetItemState(list, -1, 0, LVIS_SELECTED);
    for (int entry : entries)
        ListView_SetItemState(list, entry, LVIS_SELECTED, LVIS_SELECTED);
    Pump();
}

void ConsoleTest::Command(UINT id) {
    // A zero notification code and a zero lParam make this look like a menu choice; Click passes
    // the button's handle instead.
    Page().SendMessage(WM_COMMAND, MAKEWPARAM(id, 0), 0);
    Pump();
}

void ConsoleTest::Click(int button) {
    Page().SendMessage(WM_COMMAND, MAKEWPARAM(button, BN_CLICKED),
                       reinterpret_cast<LPARAM>(Page().GetDlgItem(button).GetSafeHwnd()));
    Pump();
}

std::vector<std::string> ConsoleTest::Entries() {
    std::vector<std::string> entries;
    for (int i = 0; i < Page().List().GetItemCount(); ++i)
        entries.push_back(Page().List().GetItemText(i, 0));
    return entries;
}

} // namespace ravelo_test

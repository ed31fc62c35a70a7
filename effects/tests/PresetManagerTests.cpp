// The Preset Manager page on a real presets file, in-process with real windows, against
// a virtual card served on a thread: delete runs, moves, Save and its override, the
// ask-if-modified guard and the import of earlier presets, the file compared byte for
// byte after each. Shared message boxes are answered by their script, the console's
// own dialogs by a timer.
#include <gtest/gtest.h>
#include <shlwapi.h>

#include <fw/FileDialogScript.h>

#include <cstring>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <memory>
#include <string>
#include <vector>

#include "Console.h"
#include "ConsoleFixture.h"
#include "Lumora.h"
#include "MainPanel.h"
#include "Messages.h"
#include "PresetStore.h"
#include "Texts.h"
#include "ThreadDialogs.h"
#include "cardmodel/DeviceRequests.h"
#include "core/EarlierPresets.h"
#include "card/EffectState.h"
#include "ravelo_res.h"

namespace {

using namespace ravelo;
using namespace ravelo_test;

// Fixture for the page's commands. A test builds an image, opens the panel on it and gives a
// command; it then makes the expected image with PresetImage's own operations and compares it with
// the file byte for byte.
class PresetManager : public ConsoleTest {
protected:
    void OpenPanel(const PresetImage& image) {
        ConsoleTest::OpenPanel(image);
        // Opening may show boxes of its own. Starting an empty script here drops them, so BoxTexts
        // holds only what the test's commands cause.
        Answer({});
    }
};

TEST_F(PresetManager, OpensOnTheLastUsedPreset) {
    const PresetImage image = Numbered(4);
    OpenPanel(image);
    EXPECT_EQ(Page().CurrentNumber(), 2);
    EXPECT_EQ(panel_->NumberField(), "002 :");
    EXPECT_EQ(panel_->NameField(), "002");
    ASSERT_EQ(Entries().size(), 4u);
    // The list numbers its entries with three digits, and the fixture's preset 000 carries the
    // name Default, unlike the other ones, which are named by number.
    EXPECT_EQ(Entries()[0], "000 : Default");
}

TEST(DspLibrary, BindsWhatTheLibraryExportsAndToleratesTheRest) {
    CDspLibrary dsp;
    // A call before Load must return the failure code and not go through an unset function
    // pointer.
    EXPECT_EQ(dsp.MpuMessage(48, nullptr, 0), kDspFailed);  // nothing bound yet
    ASSERT_TRUE(dsp.Load("Pendrel.dll"));
    for (const char* name : {"mpuMessage", "mpuMessageAc", "waveSetMainVolume", "waveSetAuxVolume", "bankLoad",
                             "memRead", "memGetMapAddress", "UpLoad", "waveSetPitch", "bankSetPriority",
                             "bankUnload", "memLoadFirmware", "bankGetCaps"})
        EXPECT_TRUE(dsp.IsBound(name)) << name;
    // An export that the library lacks stays unbound and doesn't make Load fail.
    EXPECT_FALSE(dsp.IsBound("waveSetBufferSize"));
    EXPECT_FALSE(dsp.Load("NoSuchDspLibrary.dll"));
    // Read straight after the failed Load, before another call can replace the thread's last
    // error.
    EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_MOD_NOT_FOUND));
    // This function was bound by the first Load. After the failed one it must give the failure
    // code again.
    EXPECT_EQ(dsp.MpuMessageAc(110, 0), kDspFailed);
}

TEST_F(PresetManager, SelectingAPresetSendsItWhole) {
    PresetImage image = Numbered(4);
    EffectsPreset hall;
    image.Read(3, &hall);
    // These values set preset 3 apart from preset 2, on which the panel opens, so the card's state
    // shows which of them was sent.
    hall.Set(field::kSurroundVolume, 200);
    hall.Set(field::kReverbType, 4);
    hall.Set(field::kReverbLevel, 100);
    hall.Set(field::EqLeftGain(1), 90);
    hall.Set(field::kEqMode, kEqModeLocked);
    image.Write(3, hall);
    OpenPanel(image);
    // Cleared after the opening, which sends a preset of its own, so that only the commands of the
    // selection are counted.
    Card().ClearJournal();
    Select({3});
    EXPECT_EQ(Page().CurrentNumber(), 3);
    const card::EffectState state = card::DecodeEffects(Card().Controls());
    EXPECT_EQ(state.surroundVolume, 200);
    EXPECT_EQ(state.reverbType, 4);
    // The card holds the reverb level doubled: the preset's 100 arrives as 200.
    EXPECT_EQ(state.reverbLevel, 200);
    EXPECT_EQ(state.bands[1].leftGain, 90);
    EXPECT_EQ(state.midiReverb, 3);
    size_t commands = 0;
    // Adds 1 for each command request. The total must equal the number of controls in a whole
    // preset, so nothing was left out or sent twice.
    for (const auto& entry : Card().Journal())
        commands += entry.code == cardmodel::kRequestCommand;
    EXPECT_EQ(commands, WholePresetControls(hall, false).size());
}

TEST_F(PresetManager, DeleteRunsAsTheConfirmationsAnswer) {
    struct Case {
        std::vector<int> selected;
        std::vector<int> answers;
        std::vector<int> deleted;  // in the original numbering
        int current;
        bool defaultMessage;
    };
    // With 4, 5 and 6 selected, the answers Yes, No, Yes delete 4 and 6, and the current preset
    // becomes 3, the one before the first deleted. Cancel ends the run but keeps what was already
    // deleted: No, Yes, Cancel still removes 5. A Cancel at the first question leaves the current
    // preset at 2.
    const Case cases[] = {
        {{4, 5, 6}, {IDC_BUTTON_YES_ALL}, {4, 5, 6}, 3, false},
        {{4, 5, 6}, {IDYES, IDNO, IDYES}, {4, 6}, 3, false},
        {{4, 5, 6}, {IDNO, IDYES, IDCANCEL}, {5}, 4, false},
        {{4, 5}, {IDCANCEL}, {}, 2, false},
        {{0, 1, 2}, {IDYES, IDYES}, {1, 2}, 0, true},  // 000 is skipped with its message
        {{7}, {IDYES}, {7}, 6, false},
    };
    for (const Case& c : cases) {
        const PresetImage image = Numbered(10);
        OpenPanel(image);
        Select(c.selected);
        std::vector<int> answers = c.answers;
        // The message about Default comes before the first confirmation, so its OK has to stand
        // first in the script.
        if (c.defaultMessage)
            answers.insert(answers.begin(), IDOK);
        // Must exist before the command is sent, because the delete runs its dialogs inside that
        // call.
        ravelo_test::CThreadDialogs dialogs(answers);
        Command(ID_PRESET_DELETE);

        PresetImage expected = image;
        // Deletes from the highest number down, so the lower numbers still fit. Taking 4 out first
        // would turn 6 into 5.
        for (auto it = c.deleted.rbegin(); it != c.deleted.rend(); ++it)
            expected.DeleteRun(*it, 1);
        // DeleteRun leaves the last used number alone, so the expected image gets it by hand. With
        // nothing deleted the file must stay as it was opened.
        if (!c.deleted.empty())
            expected.SetLastUsed(c.deleted.front() - 1);
        EXPECT_EQ(ReadFile(Presets()), expected.Serialise()) << c.selected.front();
        EXPECT_EQ(Page().CurrentNumber(), c.current) << c.selected.front();
        EXPECT_EQ(Entries().size(), static_cast<size_t>(10 - c.deleted.size()));
        // Every scripted answer must have been asked for. For Yes to All this means that one
        // dialog covered all three presets.
        EXPECT_EQ(dialogs.Unused(), 0u) << c.selected.front();
        const auto& shown = dialogs.Shown();
        ASSERT_FALSE(shown.empty());
        const size_t firstConfirm = c.defaultMessage ? 1 : 0;
        if (c.defaultMessage) {
            EXPECT_EQ(shown[0].text, "Sorry, can't delete \"Default\" preset...");
        }
        ASSERT_GT(shown.size(), firstConfirm);
        EXPECT_EQ(shown[firstConfirm].caption, "Please confirm deletion");
        // The first confirmation names the first preset that can be deleted, so a selection
        // starting with 0 is judged by its second entry.
        const int first = c.selected.front() ? c.selected.front() : c.selected[1];
        char name[16];
        snprintf(name, sizeof(name), "%03d", first);
        EXPECT_EQ(shown[firstConfirm].text, std::string("You are about to delete preset \"") + name + "\" (Nb " +
                                                std::to_string(first) + ").\nPlease confirm deletion:");
        // Yes to All makes sense only when more than one preset can go, and 000 doesn't count as
        // one of them.
        const bool several = c.selected.size() - (c.defaultMessage ? 1 : 0) > 1;
        EXPECT_EQ(shown[firstConfirm].disabledButtons, several ? std::vector<int>{} : std::vector<int>{IDC_BUTTON_YES_ALL});
        ClosePanel();
    }
}

TEST_F(PresetManager, DeleteWithNothingSelectedSaysSo) {
    OpenPanel(Numbered(3));
    // Opening leaves a preset selected, so the selection is emptied first.
    Select({});
    Command(ID_PRESET_DELETE);
    EXPECT_EQ(BoxTexts(), std::vector<std::string>{"Please select a preset to delete!"});
    EXPECT_EQ(ReadFile(Presets()), Numbered(3).Serialise());
}

TEST_F(PresetManager, MovesByFiveStopAtEitherEnd) {
    struct Case {
        int selected;
        int button;
        bool enabled;
        int movedFirst, step;
        bool down;
    };
    // A movedFirst of -1 marks the rows in which nothing may move. Preset 9 is the last of the ten
    // and has no place below it, and 1 can't go up because 000 keeps its place.
    const Case cases[] = {
        {6, IDC_BUTTON_DOWN_QUICK, false, -1, 0, true},  // would need 12 presets
        {4, IDC_BUTTON_DOWN_QUICK, true, 4, 5, true},    // swaps 004 and 009
        {6, IDC_BUTTON_UP_QUICK, true, 6, 5, false},     // swaps 006 and 001
        {5, IDC_BUTTON_UP_QUICK, false, -1, 0, false},   // would move 000
        {1, IDC_BUTTON_UP, false, -1, 0, false},
        {9, IDC_BUTTON_DOWN, false, -1, 0, true},
        {8, IDC_BUTTON_DOWN, true, 8, 1, true},
    };
    for (const Case& c : cases) {
        const PresetImage image = Numbered(10);
        OpenPanel(image);
        Select({c.selected});
        Select({c.selected});  // the first selection made it current and selected it alone
        EXPECT_EQ(Page().GetDlgItem(c.button).IsWindowEnabled(), c.enabled) << c.selected << " " << c.button;
        // Clicked in the disabled rows as well, where the file may differ only in the last used
        // number that Select wrote.
        Click(c.button);
        PresetImage expected = image;
        if (c.movedFirst >= 0) {
            ASSERT_TRUE(expected.MoveBlock(c.movedFirst, 1, c.step, c.down));
        }
        // The file keeps the number that was selected, even after a move. The current number
        // follows the preset to its new place: 4 down by five gives 9, 6 up by five gives 1.
        expected.SetLastUsed(c.selected);
        EXPECT_EQ(ReadFile(Presets()), expected.Serialise()) << c.selected << " " << c.button;
        EXPECT_EQ(Page().CurrentNumber(), c.movedFirst >= 0 ? (c.down ? c.selected + c.step : c.selected - c.step)
                                                            : c.selected);
        ClosePanel();
    }
}

TEST_F(PresetManager, SaveRefusesDefaultUnlessMWasTheLastKey) {
    PresetImage image = Numbered(3);
    // Opens the panel on Default, the preset that Save refuses to replace.
    image.SetLastUsed(0);
    OpenPanel(image);
    ASSERT_EQ(Page().CurrentNumber(), 0);
    console_->Preset().Set(field::kReverbTime, 99);
    Command(ID_PRESET_SAVE);
    EXPECT_EQ(BoxTexts(), std::vector<std::string>{"Sorry, can't replace \"Default\" preset..."});
    EXPECT_EQ(ReadFile(Presets()), image.Serialise());

    // Forgets the refusal box, so the empty BoxTexts after the second save speaks for that save
    // alone.
    Answer({});
    const HWND list = Page().List().GetSafeHwnd();
    // Sent straight to the list window. SendMessage returns after the key is handled, so the flag
    // can be checked at once.
    SendMessageA(list, WM_KEYDOWN, 'M', 0);
    EXPECT_TRUE(Page().OverrideFlag());
    Command(ID_PRESET_SAVE);
    EXPECT_TRUE(BoxTexts().empty());
    // One save uses the override up, so a second save of Default would need the key again.
    EXPECT_FALSE(Page().OverrideFlag());
    PresetImage expected = image;
    EffectsPreset saved;
    expected.Read(0, &saved);
    saved.Set(field::kReverbTime, 99);
    expected.Write(0, saved);
    EXPECT_EQ(ReadFile(Presets()), expected.Serialise());

    SendMessageA(list, WM_KEYDOWN, 'M', 0);
    SendMessageA(list, WM_KEYDOWN, 'N', 0);  // any other key clears the override
    EXPECT_FALSE(Page().OverrideFlag());
}

TEST_F(PresetManager, GuardAnswersYesNoCancel) {
    struct Case {
        UINT answer;
        int current;
        bool saved, markStays;
    };
    // Yes saves preset 2 and goes on to 5, No goes on without saving, and Cancel stays on 2 with
    // the changes still marked.
    const Case cases[] = {{kYes, 5, true, false}, {kNo, 5, false, false}, {kCancel, 2, false, true}};
    for (const Case& c : cases) {
        const PresetImage image = Numbered(8);
        OpenPanel(image);
        console_->Preset().Set(field::kChorusDepth, 77);
        console_->MarkModified(EPanel::General);
        // Two panels are marked so that the question has to list both, in the order the expected
        // text gives.
        console_->MarkModified(EPanel::Equalizer);
        EXPECT_TRUE(panel_->ModifiedMark());
        Answer({c.answer});
        Select({5});
        const auto texts = BoxTexts();
        ASSERT_EQ(texts.size(), 1u) << c.answer;
        EXPECT_EQ(texts[0], "Preset \"002\" has been modified in Panel(s):\n -Preset Manager\n -Equaliser.\n"
                            "These changes will be lost. Do you want to save them?");
        EXPECT_EQ(Page().CurrentNumber(), c.current) << c.answer;
        EXPECT_EQ(panel_->ModifiedMark(), c.markStays) << c.answer;
        EXPECT_EQ(console_->Store().IsModified(EPanel::Equalizer), c.markStays) << c.answer;
        // Yes changes the record and the last used number, No only the last used number. Cancel
        // leaves the file as opened, since the image already had 2 there.
        PresetImage expected = image;
        if (c.saved) {
            EffectsPreset changed;
            expected.Read(2, &changed);
            changed.Set(field::kChorusDepth, 77);
            expected.Write(2, changed);
        }
        expected.SetLastUsed(c.current);
        EXPECT_EQ(ReadFile(Presets()), expected.Serialise()) << c.answer;
        // The click had already moved the list's selection to 5, so after Cancel it must be set
        // back to the current preset.
        if (c.current == 2) {
            EXPECT_EQ(Page().List().GetSelectedItem(), 2);
        }
        ClosePanel();
    }
}

TEST_F(PresetManager, AFailedWriteLeavesTheFileAndSaysWhy) {
    const PresetImage image = Numbered(4);
    OpenPanel(image);
    console_->Preset().Set(field::kEchoTime, 12);
    // The read-only attribute makes replacing the file fail, so Save has to report it and leave
    // the old contents in place.
    ASSERT_TRUE(SetFileAttributesA(Presets().c_str(), FILE_ATTRIBUTE_READONLY));
    Command(ID_PRESET_SAVE);
    const auto texts = BoxTexts();
    ASSERT_FALSE(texts.empty());
    // Only the beginning is compared; the reason after the colon is left open.
    EXPECT_EQ(texts[0].rfind("Can't write the presets file \"" + Presets() + "\": ", 0), 0u) << texts[0];
    EXPECT_EQ(ReadFile(Presets()), image.Serialise());
    // Lists the folder to show that the failed save left no other file behind beside the presets
    // file.
    std::vector<std::string> leftovers;
    for (const auto& entry : std::filesystem::directory_iterator(folder_))
        leftovers.push_back(entry.path().filename().string());
    EXPECT_EQ(leftovers, std::vector<std::string>{kPresetsFileName});
}

// An old record with its name and a few of its fields.
void PutOldRecord(std::vector<uint8_t>& file, const char* name, uint8_t gain0, uint8_t reverbLevel) {
    const size_t at = file.size();
    // The new record starts as zeros, so the fields not set below are 0 and the name copied
    // without its terminator still ends in one.
    file.resize(at + kEarlierRecordSize, 0);
    std::memcpy(file.data() + at, name, std::strlen(name));
    file[at + 16] = 4;            // reverb type
    file[at + 22] = reverbLevel;  // halved
    file[at + 48] = gain0;        // band 0 gain
    file[at + 72] = 180;          // surround volume
    file[at + 92] = 200;          // inputs volume, halved
}

TEST_F(PresetManager, ImportAppendsTheEarlierPresetsOverDefault) {
    PresetImage image = Numbered(3);
    EffectsPreset base;
    image.Read(0, &base);
    // Values that the old format can't carry are put into preset 000, so the checks below can tell
    // that the import took them from there.
    base.Set(field::Pan(0), 63);
    base.Set(field::ChorusSend(1), 21);
    image.Write(0, base);
    OpenPanel(image);
    std::vector<uint8_t> old = {'Q', 'D', 'R', 'L', 'D', 'A', 'T', 'A'};
    PutOldRecord(old, "Old hall", 100, 200);
    PutOldRecord(old, "Exactly14chars", 30, 9);
    // Forty bytes are less than a record and must be ignored: three presets and two whole old
    // records make five.
    old.resize(old.size() + 40, 0xEE);  // a partial record
    const std::string dat = folder_ + "\\Qdrl.dat";
    WriteFile(dat, old);

    // The import only appends, so the current preset must compare equal to this copy afterwards.
    const EffectsPreset before = console_->Preset();
    fw::CFileDialogScript script;
    // The file dialog takes its answer from this script, which has to be ready before the command
    // opens it.
    script.Choose(dat);
    Command(ID_PRESET_IMPORT);
    ASSERT_EQ(script.Requests().size(), 1u);
    EXPECT_EQ(script.Requests()[0].fileName, "Qdrl.dat");
    EXPECT_EQ(script.Requests()[0].initialFolder, "c:\\Vardo");
    EXPECT_EQ(script.Requests()[0].defaultExt, "dat");

    PresetImage file = PresetImage::Parse(ReadFile(Presets()));
    ASSERT_EQ(file.Count(), 5);
    EffectsPreset first, second;
    file.Read(3, &first);
    file.Read(4, &second);
    EXPECT_EQ(first.Name(), "Old hall");
    EXPECT_EQ(second.Name(), "Exactly14chars");
    EXPECT_EQ(first.Raw(field::EqLeftGain(0)), 100);
    // The old record has one gain for each band, and it goes to both the left and the right.
    EXPECT_EQ(first.Raw(field::EqRightGain(0)), 100);
    EXPECT_EQ(second.Raw(field::EqLeftGain(0)), 30);
    EXPECT_EQ(first.Raw(field::kReverbLevel), 100);
    // Halving drops the remainder: 9 becomes 4, as 200 becomes 100 in the first record.
    EXPECT_EQ(second.Raw(field::kReverbLevel), 4);
    EXPECT_EQ(first.Raw(field::kReverbType), 4);
    EXPECT_EQ(first.Raw(field::kSurroundVolume), 180);
    EXPECT_EQ(first.Raw(field::Volume(0)), 100);
    // Everything the old format lacks comes from preset 000.
    EXPECT_EQ(first.Raw(field::Pan(0)), 63);
    EXPECT_EQ(first.Raw(field::ChorusSend(1)), 21);
    EXPECT_EQ(first.Raw(field::Pitch(0)), 64);
    // The first record starts after the 8 bytes of the tag. Comparing the whole preset also covers
    // the fields not checked one by one above.
    EffectsPreset expected = ConvertEarlierRecord(old.data() + 8, base);
    EXPECT_EQ(first, expected);

    // The chosen folder is remembered in lower case with its trailing backslash, so the expected
    // path is built the same way.
    std::string lowerFolder = folder_ + "\\";
    for (char& ch : lowerFolder)
        ch = static_cast<char>(tolower(static_cast<unsigned char>(ch)));
    EXPECT_EQ(ReadSetting(setting::kZembraPath), lowerFolder);
    EXPECT_EQ(Entries().size(), 5u);
    EXPECT_EQ(Entries()[4], "004 : Exactly14chars");
    EXPECT_EQ(Page().CurrentNumber(), 2);
    EXPECT_EQ(console_->Preset(), before);
    EXPECT_EQ(BoxTexts().size(), 1u);  // the information only
}

TEST_F(PresetManager, ImportRefusesAFileWithoutTheTag) {
    const PresetImage image = Numbered(3);
    OpenPanel(image);
    const std::string dat = folder_ + "\\Qdrl.dat";
    // The letters are right but the second half is in lower case, so the tag must be compared with
    // regard to case.
    WriteFile(dat, {'Q', 'D', 'R', 'L', 'd', 'a', 't', 'a', 1, 2, 3});
    fw::CFileDialogScript script;
    script.Choose(dat);
    Command(ID_PRESET_IMPORT);
    const auto texts = BoxTexts();
    // The information box comes first, as in a good import, and the refusal follows as the second.
    ASSERT_EQ(texts.size(), 2u);
    EXPECT_EQ(texts[1], "File \"" + dat + "\" isn't a Zembra preset!");
    EXPECT_EQ(ReadFile(Presets()), image.Serialise());
}

} // namespace

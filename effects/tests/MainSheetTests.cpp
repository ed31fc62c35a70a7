// The main sheet: its status fields, Save and Quit, and the Preset Manager page's volume
// sliders kept in step with the card's mixer both ways, in-process against the card.
#include <gtest/gtest.h>

#include <windows.h>
#include <commctrl.h>
#include <shlwapi.h>

#include "CardOutputRequests.h"
#include "CardServer.h"
#include "ConsoleFixture.h"
#include "Messages.h"
#include "Texts.h"
#include "common/ByteOrder.h"
#include "core/Volumes.h"
#include "ravelo_res.h"

namespace {

using namespace ravelo;
using namespace ravelo_test;

// Fixture for the main sheet. The helpers drive the page's real slider windows and read the card's
// mixer and journal in-process, so a test can compare a slider, the mixer and the current preset
// after each step. Sliders run against the level: position = 65535 - level, and a preset volume v
// is the level v x 512.
class MainSheet : public ConsoleTest {
protected:
    // Preset 2 current, with its inputs and MIDI volumes.
    PresetImage WithVolumes(int inputs, int midi) {
        // The preset is read out, changed and written back, so its name and its other fields stay
        // as Numbered made them.
        PresetImage image = Numbered(4);
        EffectsPreset preset;
        image.Read(2, &preset);
        preset.Set(field::Volume(0), inputs);
        preset.Set(field::Volume(1), midi);
        image.Write(2, preset);
        return image;
    }
    // Position 0 is the loudest end, so expectations are written as 65535 minus a mixer level.
    uint32_t Slider(int id) { return static_cast<uint32_t>(Page().SendDlgItemMessage(id, TBM_GETPOS)); }
    // Moves a slider as the user's drag does: the position, then the scroll message.
    void MoveSlider(int id, uint32_t position) {
        // TBM_SETPOS moves the thumb without telling the parent, so the WM_VSCROLL below has to be
        // sent by hand. The position goes first, so that a handler asking the trackbar finds the
        // new value.
        Page().SendDlgItemMessage(id, TBM_SETPOS, TRUE, static_cast<LPARAM>(position));
        // The high word of wParam carries the position and has 16 bits, which just holds the
        // slider's top value of 65535.
        Page().SendMessage(WM_VSCROLL, MAKEWPARAM(TB_THUMBPOSITION, position),
                           reinterpret_cast<LPARAM>(Page().GetDlgItem(id).GetSafeHwnd()));
        Pump();
    }
    card::MixerControl Control(uint32_t id) {
        // Returns a copy of the control as it is now, so a test calls this again after each
        // change. An id that isn't found gives a default control instead of failing here; the
        // caller's comparison then shows it.
        for (const card::MixerControl& c : Card().Mixer().Controls())
            if (c.id == id)
                return c;
        return card::MixerControl{};
    }
    // The mixer sets in the request journal: id, channels, left, right.
    std::vector<std::vector<uint32_t>> MixerSets(uint32_t from) {
        // A mixer set's input is four 32-bit words, so entries of any other size are passed over
        // before the loads at offsets 0 to 12. Callers take NextSequence() as `from` first, which
        // leaves out whatever was sent earlier.
        std::vector<std::vector<uint32_t>> sets;
        for (const card::JournalEntry& e : Card().Journal(from))
            if (e.code == card::kMixerSet && e.input.size() == 16)
                sets.push_back({common::LoadU32(e.input.data()), common::LoadU32(e.input.data() + 4),
                                common::LoadU32(e.input.data() + 8), common::LoadU32(e.input.data() + 12)});
        return sets;
    }
};

TEST_F(MainSheet, OpeningSetsTheVolumesAndLeavesTheMasterAlone) {
    LinkTheCardsMixer();
    // The master gets a level of its own before the panel opens, so a write to it at opening would
    // show in the checks below.
    ASSERT_EQ(Card().Mixer().Set(card::kMixerMasterVolume, 2, 30000, 30000), 0u);
    // The line-in volume on a step of the Effects page's volume knob, which the page's
    // refresh at opening keeps (a value between steps snaps to the nearest).
    OpenPanel(WithVolumes(103, 90));
    // No box means that the mixer was found; a failed detection would announce itself with Main
    // Error 2.
    EXPECT_TRUE(BoxTexts().empty());
    EXPECT_EQ(Control(card::kMixerMasterVolume).left, 30000u);
    EXPECT_EQ(Control(card::kMixerLineVolume).left, 103u * 512);
    EXPECT_EQ(Control(card::kMixerLineVolume).right, 103u * 512);
    EXPECT_EQ(Control(card::kMixerMidiVolume).left, 90u * 512);
    EXPECT_EQ(Slider(IDC_SLIDER_MASTER), 65535u - 30000);
    // The sliders show the preset's volumes, then follow the mixer's news of the levels
    // written (volume x 512), as they follow any change of the mixer.
    EXPECT_TRUE(PumpUntil([&] { return Slider(IDC_SLIDER_INPUTS) == 65535u - 103 * 512; })) << Slider(IDC_SLIDER_INPUTS);
    // The news arrives through messages, so the test pumps until the slider has moved: 65535 - 90
    // x 512 = 19455. The position streamed after it appears only when the wait fails.
    EXPECT_TRUE(PumpUntil([&] { return Slider(IDC_SLIDER_MIDI) == 65535u - 90 * 512; })) << Slider(IDC_SLIDER_MIDI);
    // The way back from position to volume: 65535 - 103 x 512 = 12799, which must read as 103
    // again, without a rounding loss.
    EXPECT_EQ(VolumeFromSlider(Slider(IDC_SLIDER_INPUTS)), 103);
}

TEST_F(MainSheet, SlidersWriteTheMixerAndTheMixerMovesTheSliders) {
    LinkTheCardsMixer();
    OpenPanel(WithVolumes(100, 90));
    // 65535 - 512 x 64 = 32767, which stands for volume 64. The drag must reach the preset, both
    // channels of the line control and the modified mark.
    MoveSlider(IDC_SLIDER_INPUTS, 65535 - 512 * 64);
    EXPECT_EQ(console_->Preset().Raw(field::Volume(0)), 64);
    EXPECT_EQ(console_->Preset().Raw(field::Pan(0)), 63);
    EXPECT_EQ(Control(card::kMixerLineVolume).left, 64u * 512);
    EXPECT_EQ(Control(card::kMixerLineVolume).right, 64u * 512);
    EXPECT_EQ(panel_->StatusText(2), "002 (*)");

    // A copy of the whole preset, so that the comparison after the master's move covers every
    // field.
    const EffectsPreset before = console_->Preset();
    MoveSlider(IDC_SLIDER_MASTER, 10000);
    // The master level is 65535 - 10000 exactly. It isn't rounded to a multiple of 512 as a level
    // made from a preset volume is.
    EXPECT_EQ(Control(card::kMixerMasterVolume).left, 55535u);
    EXPECT_EQ(console_->Preset(), before);  // the master is no part of a preset

    // A change made elsewhere (cardctl mixer master 40000, another console) moves the slider.
    ASSERT_EQ(Card().Mixer().Set(card::kMixerMasterVolume, 1, 40000, 0), 0u);
    // That set named one channel and passed 0 for the right. The slider must take the left level
    // alone, 65535 - 40000 = 25535, and not an average with the 0.
    EXPECT_TRUE(PumpUntil([&] { return Slider(IDC_SLIDER_MASTER) == 65535u - 40000; })) << Slider(IDC_SLIDER_MASTER);
    // With two different channel levels the slider stands at their mean: (20000 + 30000) / 2 =
    // 25000.
    ASSERT_EQ(Card().Mixer().Set(card::kMixerMidiVolume, 2, 20000, 30000), 0u);
    EXPECT_TRUE(PumpUntil([&] { return Slider(IDC_SLIDER_MIDI) == 65535u - 25000; })) << Slider(IDC_SLIDER_MIDI);
    EXPECT_EQ(console_->Preset().Raw(field::Volume(1)), 90);  // the preset is not changed by it
}

TEST_F(MainSheet, AMonoControlGetsOneChannel) {
    LinkTheCardsMixer();
    // The setting is written before the panel opens, so that the console starts with it.
    WriteSetting(setting::kLineMono, "Yes");
    OpenPanel(WithVolumes(100, 90));
    // Taken after the opening, so only the sets caused by the drag are looked at.
    const uint32_t from = Card().NextSequence();
    MoveSlider(IDC_SLIDER_INPUTS, SliderFromVolume(50));
    const auto sets = MixerSets(from);
    // Stops the test here if nothing was sent, because back() on an empty vector is undefined.
    ASSERT_FALSE(sets.empty());
    // The channel count is 1, yet both level words carry 50 x 512 = 25600.
    EXPECT_EQ(sets.back(), (std::vector<uint32_t>{card::kMixerLineVolume, 1, 50 * 512, 50 * 512}));
    // For a mono control the slider follows the left level, 1000, and not the mean of 3000 that a
    // stereo control would show.
    ASSERT_EQ(Card().Mixer().Set(card::kMixerLineVolume, 2, 1000, 5000), 0u);
    EXPECT_TRUE(PumpUntil([&] { return Slider(IDC_SLIDER_INPUTS) == 65535u - 1000; })) << Slider(IDC_SLIDER_INPUTS);
}

TEST_F(MainSheet, WithoutTheMixerTheSlidersSetOnlyThePreset) {
    const std::vector<std::string> others = {"Codec Mixer", "Ardel 9407 look-alike"};
    struct Case {
        const char* subName;
        const char* masterId;
    };
    // Three ways to miss the mixer: a name that no device has, the right name without a master
    // volume id, and the right name with an id of 9. All must end in the same message and the same
    // fallback.
    const Case cases[] = {{"No such mixer", "1"}, {"Ardel 9407, Mixer", nullptr}, {"Ardel 9407, Mixer", "9"}};
    for (const Case& c : cases) {
        devices::SetTestSystemDevices(devices::DeviceKind::Mixer, &others);
        LinkTheCardsMixer();
        WriteSetting(setting::kMixerSubName, c.subName);
        if (c.masterId)
            WriteSetting(setting::kMasterVolumeId, c.masterId);
        else
            SHDeleteValueA(HKEY_LOCAL_MACHINE, (root_ + "\\Control Ids").c_str(), "Master Volume ID");
        // Starts a new script with no boxes recorded, so BoxTexts below holds this round's boxes
        // only.
        Answer({});
        // Taken before the panel opens, unlike in the mono test, so a mixer set sent at opening
        // would also fail the check for none.
        const uint32_t from = Card().NextSequence();
        OpenPanel(WithVolumes(100, 90));
        EXPECT_EQ(BoxTexts(), std::vector<std::string>{
                                  "Main Error 2: Can't detect the Codec mixer. System volumes automation will fail!"})
            << c.subName;
        MoveSlider(IDC_SLIDER_MIDI, SliderFromVolume(20));
        EXPECT_EQ(console_->Preset().Raw(field::Volume(1)), 20) << c.subName;
        EXPECT_TRUE(MixerSets(from).empty()) << c.subName;
        ClosePanel();
        // The list of names is a local of this test, so it is withdrawn before the test returns.
        devices::SetTestSystemDevices(devices::DeviceKind::Mixer, nullptr);
    }
}

TEST_F(MainSheet, AMixerThatGoesAwayLeavesTheSlidersUsable) {
    // A card of this test's own, which it stops under the open console.
    card::VirtualCard other(1);
    card::CCardServer server(other);
    // The suffix gives this server a pipe name of its own beside the one the fixture's card uses.
    const std::string pipe = "\\\\.\\pipe\\quadrel-ravelo-leaving-" + Suffix();
    ASSERT_TRUE(server.Start(pipe));
    char previous[MAX_PATH] = {};
    GetEnvironmentVariableA("QUADREL_CARD_PIPE", previous, sizeof(previous));
    // The variable has to point at the new pipe before OpenPanel, and it is put back straight
    // afterwards so that later panels reach the usual card.
    SetEnvironmentVariableA("QUADREL_CARD_PIPE", pipe.c_str());
    LinkTheCardsMixer();
    OpenPanel(WithVolumes(103, 90));
    SetEnvironmentVariableA("QUADREL_CARD_PIPE", previous);
    EXPECT_TRUE(BoxTexts().empty());
    // Control() asks the fixture's card, so this card's list is read directly. The level proves
    // that the console really is connected to `other`.
    EXPECT_EQ(other.Mixer().Controls()[1].left, 103u * 512);
    // The server stops while the panel is open, so the two drags below find nobody at the other
    // end.
    server.Stop();
    MoveSlider(IDC_SLIDER_INPUTS, SliderFromVolume(10));
    MoveSlider(IDC_SLIDER_MASTER, 100);
    // Gives late effects of the lost connection time to arrive and be handled. The preset must
    // still follow the inputs slider, and the master slider must stay where it was put.
    Sleep(200);
    Pump();
    EXPECT_EQ(console_->Preset().Raw(field::Volume(0)), 10);
    EXPECT_EQ(Slider(IDC_SLIDER_MASTER), 100u);
    // Closed here because `server` and `other` are locals and are destroyed before the fixture's
    // own teardown runs.
    ClosePanel();
}

TEST_F(MainSheet, StatusFieldsFollowSelectModifyAndSave) {
    OpenPanel(Numbered(4));
    EXPECT_EQ(panel_->StatusText(0), "Current Preset:");
    EXPECT_EQ(panel_->StatusText(1), "002 :");
    EXPECT_EQ(panel_->StatusText(2), "002");
    Select({3});
    EXPECT_EQ(panel_->StatusText(1), "003 :");
    EXPECT_EQ(panel_->StatusText(2), "003");
    // Any drag of the inputs slider changes the current preset, which adds the mark; the save
    // below must take it off again.
    MoveSlider(IDC_SLIDER_INPUTS, 1000);
    EXPECT_EQ(panel_->StatusText(2), "003 (*)");
    Command(ID_PRESET_SAVE);
    EXPECT_EQ(panel_->StatusText(2), "003");
    Select({0});
    MoveSlider(IDC_SLIDER_INPUTS, 2000);
    EXPECT_EQ(panel_->StatusText(2), "Default");  // changes to 000 are never marked
    // The Save button and the fields look disabled on the Preset Manager page only.
    EXPECT_FALSE(panel_->GetDlgItem(IDOK).IsWindowEnabled());
    // The button's state follows the active page. kGeneralPage is the Preset Manager page, and
    // going back to it must disable the button once more.
    panel_->SetActivePage(CMainPanel::kEqualizerPage);
    EXPECT_TRUE(panel_->GetDlgItem(IDOK).IsWindowEnabled());
    panel_->SetActivePage(CMainPanel::kGeneralPage);
    EXPECT_FALSE(panel_->GetDlgItem(IDOK).IsWindowEnabled());
}

TEST_F(MainSheet, SaveOnTheOtherPagesSavesTheCurrentPresetAndKeepsTheSheet) {
    for (int page : {CMainPanel::kEffectsPage, CMainPanel::kEqualizerPage, CMainPanel::kSurroundPage}) {
        const PresetImage image = Numbered(4);
        OpenPanel(image);
        // The preset is changed directly and not through a control, so the panel has to be marked
        // as modified by hand.
        console_->Preset().Set(field::kChorusDepth, 55);
        console_->MarkModified(EPanel::Bus);
        ASSERT_TRUE(panel_->SetActivePage(page));
        // Presses OK as a click would. A property sheet normally ends on OK, so the check for a
        // current page, which is NULL once a sheet has ended, shows that Save kept it open.
        panel_->SendMessage(PSM_PRESSBUTTON, PSBTN_OK);
        Pump();
        EXPECT_NE(PropSheet_GetCurrentPageHwnd(panel_->GetSafeHwnd()), nullptr) << page;  // still open
        EXPECT_FALSE(panel_->ModifiedMark()) << page;
        // The expected file is the opened image with the one field changed in preset 2. Comparing
        // all bytes shows that no other record and no header field was touched.
        PresetImage expected = image;
        EffectsPreset saved;
        expected.Read(2, &saved);
        saved.Set(field::kChorusDepth, 55);
        expected.Write(2, saved);
        EXPECT_EQ(ReadFile(Presets()), expected.Serialise()) << page;
        ClosePanel();
    }
}

TEST_F(MainSheet, QuitAsksThroughTheGuard) {
    OpenPanel(Numbered(4));
    console_->MarkModified(EPanel::Equalizer);
    Answer({kCancel});
    panel_->SendMessage(PSM_PRESSBUTTON, PSBTN_CANCEL);
    Pump();
    ASSERT_EQ(BoxTexts().size(), 1u);
    // rfind with position 0 tests only whether the text begins this way; what follows it is not
    // compared.
    EXPECT_EQ(BoxTexts()[0].rfind("Preset \"002\" has been modified in Panel(s):\n -Equaliser.", 0), 0u);
    EXPECT_NE(PropSheet_GetCurrentPageHwnd(panel_->GetSafeHwnd()), nullptr);  // Cancel keeps it open
    // Answering No must let the sheet close, and the current page handle then turns NULL.
    Answer({kNo});
    panel_->SendMessage(PSM_PRESSBUTTON, PSBTN_CANCEL);
    Pump();
    EXPECT_EQ(PropSheet_GetCurrentPageHwnd(panel_->GetSafeHwnd()), nullptr);  // closed
}

} // namespace

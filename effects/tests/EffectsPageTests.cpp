// The Effects page and the bus dialog: the knobs under the mouse and from stored values,
// the sources, the sliders, the pitch shifter, the mixer link both ways and the bus
// dialog docked to the sheet, with the card's journal and mixer as witnesses.
#include <gtest/gtest.h>

#include <windows.h>
#include <commctrl.h>

#include <functional>

#include "ConsoleFixture.h"
#include "core/Knobs.h"
#include "ravelo_res.h"

namespace {

using namespace ravelo;
using namespace ravelo_test;

class EffectsPage : public ConsoleTest {
protected:
    // Opens on preset 2, changed by `change`, with the Effects page active.
    void Open(const std::function<void(EffectsPreset&)>& change = nullptr) {
        PresetImage image = Numbered(4);
        EffectsPreset preset;
        image.Read(2, &preset);
        preset.Set(field::Volume(0), 127);
        preset.Set(field::Pan(0), 63);
        if (change)
            change(preset);
        image.Write(2, preset);
        OpenPanel(image);
        // The general page's own mixer writes at opening are heard before the page changes.
        Sleep(200);
        Pump();
        ASSERT_TRUE(panel_->SetActivePage(CMainPanel::kEffectsPage));
        Pump();
        Answer({});  // what opening showed (no mixer in most tests) is not the page's
    }
    CMidiINWaveEffectsPanel& Effects() { return panel_->Effects(); }
    // A press of the left button at `offset` from a knob's centre, then its release.
    void PressKnob(fw::CWindow window, const CKnob& knob, int dx, int dy) {
        const POINT c = knob.Centre();
        window.SendMessage(WM_LBUTTONDOWN, MK_LBUTTON, MAKELPARAM(c.x + dx, c.y + dy));
        window.SendMessage(WM_LBUTTONUP, 0, MAKELPARAM(c.x + dx, c.y + dy));
        Pump();
    }
    void Source(int source) {
        Effects().SendMessage(WM_COMMAND, MAKEWPARAM(ID_SOURCE_FIRST + source, 0), 0);
        Pump();
    }
    void MoveSlider(int id, int value) {
        Effects().SendDlgItemMessage(id, TBM_SETPOS, TRUE, 127 - value);
        Effects().SendMessage(WM_VSCROLL, MAKEWPARAM(TB_THUMBPOSITION, 127 - value),
                              reinterpret_cast<LPARAM>(Effects().GetDlgItem(id).GetSafeHwnd()));
        Pump();
    }
    void ClickOn(fw::CWindow window, int button) {
        window.SendMessage(WM_COMMAND, MAKEWPARAM(button, BN_CLICKED),
                           reinterpret_cast<LPARAM>(window.GetDlgItem(button).GetSafeHwnd()));
        Pump();
    }
    // The centre of a knob's dot, as an offset from the knob's centre.
    POINT DotOffset(fw::CWindow window, int dot, const CKnob& knob) {
        RECT r;
        window.GetDlgItem(dot).GetWindowRect(&r);
        MapWindowPoints(nullptr, window.GetSafeHwnd(), reinterpret_cast<POINT*>(&r), 2);
        const POINT c = knob.Centre();
        return {(r.left + r.right) / 2 - c.x, (r.top + r.bottom) / 2 - c.y};
    }
    card::MixerControl LineControl() {
        for (const card::MixerControl& c : Card().Mixer().Controls())
            if (c.id == card::kMixerLineVolume)
                return c;
        return {};
    }
    int Width(HWND window) {
        RECT r;
        GetWindowRect(window, &r);
        return r.right - r.left;
    }
};

TEST_F(EffectsPage, KnobsTakeTheNearestUsablePosition) {
    Open();
    struct Case {
        int knob, dot, text;
        PresetField field;
        int dx, dy;
        int value;
        const char* sent;
    };
    using P = CMidiINWaveEffectsPanel;
    const Case cases[] = {
        {P::kEchoFeedback, IDC_DOT_ECHO_FEEDBACK, IDC_STATIC_ECHO_FEEDBACK, field::kEchoFeedback, 7, 0, 103, "42:103"},
        {P::kEchoFeedback, IDC_DOT_ECHO_FEEDBACK, IDC_STATIC_ECHO_FEEDBACK, field::kEchoFeedback, 0, -7, 63, "42:63"},
        {P::kEchoTime, IDC_DOT_ECHO_TIME, IDC_STATIC_ECHO_TIME, field::kEchoTime, -7, 0, 23, "41:23"},
        // Straight below is never used: the lower right, first in index order, wins.
        {P::kEchoTime, IDC_DOT_ECHO_TIME, IDC_STATIC_ECHO_TIME, field::kEchoTime, 0, 7, 127, "41:127"},
        {P::kVolume, IDC_DOT_VOLUME, IDC_STATIC_VOLUME, field::Volume(0), -5, 0, 23, "42:"},
        {P::kVolume, IDC_DOT_VOLUME, IDC_STATIC_VOLUME, field::Volume(0), 0, -5, 63, "42:"},
        // Below the small knob the lower left comes first.
        {P::kPan, IDC_DOT_PAN, IDC_STATIC_PAN, field::Pan(0), 0, 5, 0, "42:"},
        {P::kPan, IDC_DOT_PAN, IDC_STATIC_PAN, field::Pan(0), 5, 0, 103, "42:"},
    };
    for (const Case& c : cases) {
        const uint32_t from = Card().NextSequence();
        const CKnob& knob = Effects().Knob(c.knob);
        PressKnob(Effects(), knob, c.dx, c.dy);
        EXPECT_EQ(console_->Preset().Raw(c.field), c.value) << c.dx << "," << c.dy;
        EXPECT_EQ(Effects().GetDlgItemText(c.text), std::to_string(c.value));
        const EKnob kind = c.knob == P::kVolume || c.knob == P::kPan ? EKnob::TwentyEight : EKnob::Forty;
        const KnobPosition& at = KnobPositions(kind)[knob.Position()];
        EXPECT_EQ(at.value, c.value);
        const POINT dot = DotOffset(Effects(), c.dot, knob);
        EXPECT_EQ(dot.x, at.dx);
        EXPECT_EQ(dot.y, at.dy);
        // Every input sends source 0's group.
        EXPECT_NE(Sent(from).find(c.sent), std::string::npos) << Sent(from);
    }
    EXPECT_EQ(panel_->StatusText(2), "002 (*)");
    // Outside every picture nothing moves.
    const EffectsPreset before = console_->Preset();
    PressKnob(Effects(), Effects().Knob(P::kVolume), 40, 0);
    EXPECT_EQ(console_->Preset(), before);
}

TEST_F(EffectsPage, TheMidiSourceHasNoEchoAndItsReverbGoesOutRaised) {
    Open([](EffectsPreset& p) { p.Set(field::kEchoFeedback, 51); });
    Source(1);
    EXPECT_EQ(Effects().Source(), 1);
    EXPECT_EQ(Effects().MenuStrip().Button(0)->Caption(), "Internal MIDI Synthesiser (Wave Table)");
    EXPECT_FALSE(Effects().GetDlgItem(IDC_SLIDER_ECHO_LEVEL).IsWindowEnabled());
    EXPECT_FALSE(Effects().GetDlgItem(IDC_DOT_ECHO_FEEDBACK).IsWindowVisible());
    EXPECT_FALSE(Effects().GetDlgItem(IDC_BUTTON_PITCH).IsWindowEnabled());
    EXPECT_EQ(Effects().GetDlgItemText(IDC_STATIC_ECHO_FEEDBACK), "0");

    uint32_t from = Card().NextSequence();
    PressKnob(Effects(), Effects().Knob(CMidiINWaveEffectsPanel::kEchoFeedback), 7, 0);
    EXPECT_EQ(console_->Preset().Raw(field::kEchoFeedback), 51);
    EXPECT_EQ(Sent(from), "");

    from = Card().NextSequence();
    MoveSlider(IDC_SLIDER_REVERB, 100);
    EXPECT_EQ(console_->Preset().Raw(field::ReverbSend(1)), 100);
    EXPECT_EQ(Effects().GetDlgItemText(IDC_STATIC_REVERB), "100");
    EXPECT_EQ(Sent(from), "37:227 38:127");

    // The MIDI source's volume knob is its own.
    PressKnob(Effects(), Effects().Knob(CMidiINWaveEffectsPanel::kVolume), -5, 0);
    EXPECT_EQ(console_->Preset().Raw(field::Volume(1)), 23);
    EXPECT_EQ(console_->Preset().Raw(field::Volume(0)), 127);
}

TEST_F(EffectsPage, StoredValuesSnapToTheKnobsSteps) {
    const uint32_t from = Card().NextSequence();
    Open([](EffectsPreset& p) {
        p.Set(field::kEchoFeedback, 50);
        p.Set(field::kEchoTime, 127);
        p.Set(field::Volume(0), 100);
    });
    EXPECT_EQ(console_->Preset().Raw(field::kEchoFeedback), 51);
    EXPECT_EQ(Effects().GetDlgItemText(IDC_STATIC_ECHO_FEEDBACK), "51");
    EXPECT_EQ(console_->Preset().Raw(field::kEchoTime), 127);
    EXPECT_EQ(console_->Preset().Raw(field::Volume(0)), 98);
    EXPECT_NE(Sent(from).find("42:51"), std::string::npos);
    EXPECT_EQ(panel_->StatusText(2), "002");  // snapping is no change of the user's
}

TEST_F(EffectsPage, VolumeAndPanDriveTheLineControlAndFollowIt) {
    LinkTheCardsMixer();
    Open();
    // Pan 127 with volume 127: the left channel off, the right one full.
    const KnobPosition& right = KnobPositions(EKnob::TwentyEight)[15];
    PressKnob(Effects(), Effects().Knob(CMidiINWaveEffectsPanel::kPan), right.dx, right.dy);
    EXPECT_EQ(console_->Preset().Raw(field::Pan(0)), 127);
    EXPECT_EQ(LineControl().left, 0u);
    EXPECT_EQ(LineControl().right, 65535u);

    // A change made elsewhere moves both knobs and the preset.
    Sleep(200);
    Pump();
    ASSERT_EQ(Card().Mixer().Set(card::kMixerLineVolume, 2, 32768, 32768), 0u);
    EXPECT_TRUE(PumpUntil([&] { return console_->Preset().Raw(field::Pan(0)) == 63; }, 10000));
    EXPECT_EQ(console_->Preset().Raw(field::Volume(0)), 63);
    EXPECT_EQ(Effects().GetDlgItemText(IDC_STATIC_VOLUME), "63");
    EXPECT_EQ(Effects().GetDlgItemText(IDC_STATIC_PAN), "63");
}

TEST_F(EffectsPage, TheFifthMixerNewsAfterActivationIsTheFirstThatMarksThePreset) {
    LinkTheCardsMixer();
    Open();
    // The news of the opening's own writes passes first; then the page is refreshed anew
    // by coming back to it from a page that writes nothing to the mixer.
    PumpUntil([] { return false; }, 1000);
    ASSERT_TRUE(panel_->SetActivePage(CMainPanel::kEqualizerPage));
    ASSERT_TRUE(panel_->SetActivePage(CMainPanel::kEffectsPage));
    EXPECT_EQ(Effects().Countdown(), 5);
    // max(L, R) / 516, placed on the knob's nearest step.
    const uint32_t levels[5][2] = {{10000, 20000}, {30000, 15000}, {5160, 5160}, {41280, 41280}, {51600, 25800}};
    const int volumes[5] = {40, 57, 11, 80, 98};
    for (int i = 0; i < 5; ++i) {
        EXPECT_EQ(panel_->StatusText(2), "002") << i;
        ASSERT_EQ(Card().Mixer().Set(card::kMixerLineVolume, 2, levels[i][0], levels[i][1]), 0u);
        EXPECT_TRUE(PumpUntil([&] { return console_->Preset().Raw(field::Volume(0)) == volumes[i]; }, 10000))
            << i << ": " << console_->Preset().Raw(field::Volume(0));
    }
    EXPECT_EQ(Effects().Countdown(), CMidiINWaveEffectsPanel::kCountdownIdle);
    EXPECT_EQ(panel_->StatusText(2), "002 (*)");
}

TEST_F(EffectsPage, ThePitchShifterIsSwitchedOnWithAWarningAndOffAtQuit) {
    Open([](EffectsPreset& p) { p.Set(field::Pitch(0), 90); });
    EXPECT_FALSE(Effects().GetDlgItem(IDC_SLIDER_PITCH).IsWindowEnabled());
    EXPECT_EQ(Effects().GetDlgItemText(IDC_STATIC_PITCH), "0");
    uint32_t from = Card().NextSequence();
    ClickOn(Effects(), IDC_BUTTON_PITCH);
    ASSERT_EQ(BoxTexts().size(), 1u);
    EXPECT_EQ(BoxTexts()[0].rfind("Warning: This mode should be used with care", 0), 0u) << BoxTexts()[0];
    EXPECT_TRUE(console_->PitchShifterOn());
    EXPECT_EQ(console_->Preset().Raw(field::Pitch(0)), 64);
    EXPECT_EQ(Effects().GetDlgItemText(IDC_BUTTON_PITCH), "On");
    EXPECT_EQ(Effects().GetDlgItemText(IDC_STATIC_PITCH), "x 1.000 ");
    EXPECT_TRUE(Effects().GetDlgItem(IDC_SLIDER_PITCH).IsWindowEnabled());
    // The switch, the whole preset with source 0's sends routed through the shifter,
    // then source 0 again with its pitch reset.
    const std::string sent = Sent(from);
    const std::string tail = "42:0 41:0 40:0 13:0,64 14:0 15:0 39:0 36:0";
    EXPECT_EQ(sent.rfind("11:8 ", 0), 0u) << sent;
    ASSERT_GT(sent.size(), tail.size());
    EXPECT_EQ(sent.substr(sent.size() - tail.size()), tail) << sent;

    MoveSlider(IDC_SLIDER_PITCH, 127);
    EXPECT_EQ(Effects().GetDlgItemText(IDC_STATIC_PITCH), "x 2.000 ");
    EXPECT_EQ(panel_->StatusText(2), "002");  // the pitch slider marks nothing

    Source(1);
    Answer({});
    ClickOn(Effects(), IDC_BUTTON_PITCH);
    EXPECT_EQ(BoxTexts(), std::vector<std::string>{"Can't enable pitch on MIDI!"});
    Source(0);

    from = Card().NextSequence();
    panel_->SendMessage(PSM_PRESSBUTTON, PSBTN_CANCEL);
    Pump();
    EXPECT_EQ(Sent(from).rfind("11:0", 0), 0u) << Sent(from);
    EXPECT_FALSE(console_->PitchShifterOn());
    EXPECT_EQ(PropSheet_GetCurrentPageHwnd(panel_->GetSafeHwnd()), nullptr);  // closed
}

TEST_F(EffectsPage, TheBusDialogDocksBesideTheSheetAndSendsTheBuses) {
    Open();
    const int narrow = Width(panel_->GetSafeHwnd());
    RECT client;
    panel_->GetClientRect(&client);
    ClickOn(Effects(), IDC_BUTTON_BUS);
    ASSERT_NE(panel_->Bus(), nullptr);
    CBusDialog& bus = *panel_->Bus();
    EXPECT_TRUE(panel_->BusDocked());
    EXPECT_TRUE(bus.IsWindowEnabled());
    RECT at;
    bus.GetWindowRect(&at);
    MapWindowPoints(nullptr, panel_->GetSafeHwnd(), reinterpret_cast<POINT*>(&at), 2);
    EXPECT_GE(at.left, client.right + 13);
    EXPECT_EQ(Width(panel_->GetSafeHwnd()), narrow + (at.right - at.left) + 26);

    // The GM/GS values, each snapped to its knob's steps, go out as the bus group.
    uint32_t from = Card().NextSequence();
    bus.SendMessage(WM_COMMAND, MAKEWPARAM(ID_BUS_GM_GS, 0), 0);
    Pump();
    EXPECT_EQ(Sent(from), "105:0 106:0 58:62 120:63 121:0 118:3 116:79 117:7 59:62 119:19");
    EXPECT_EQ(bus.GetDlgItemText(IDC_STATIC_REVERB_LEVEL), "62");  // shown doubled
    EXPECT_EQ(console_->Preset().Raw(field::kReverbLevel), 31);
    EXPECT_EQ(panel_->StatusText(2), "002 (*)");

    from = Card().NextSequence();
    PressKnob(bus, bus.Knob(CBusDialog::kChorusDepth), 7, 0);
    EXPECT_EQ(console_->Preset().Raw(field::kChorusDepth), 103);
    EXPECT_EQ(Sent(from), "105:0 106:0 58:62 120:63 121:0 118:3 116:79 117:7 59:62 119:103");
    bus.SendDlgItemMessage(IDC_COMBO_REVERB_TYPE, CB_SETCURSEL, 3);
    bus.SendMessage(WM_COMMAND, MAKEWPARAM(IDC_COMBO_REVERB_TYPE, CBN_SELCHANGE),
                    reinterpret_cast<LPARAM>(bus.GetDlgItem(IDC_COMBO_REVERB_TYPE).GetSafeHwnd()));
    EXPECT_EQ(console_->Preset().Raw(field::kReverbType), 3);

    // Leaving the page undocks it; coming back docks it again, as the toggle still wants.
    ASSERT_TRUE(panel_->SetActivePage(CMainPanel::kEqualizerPage));
    EXPECT_FALSE(panel_->BusDocked());
    EXPECT_FALSE(bus.IsWindowEnabled());
    EXPECT_EQ(Width(panel_->GetSafeHwnd()), narrow);
    ASSERT_TRUE(panel_->SetActivePage(CMainPanel::kEffectsPage));
    EXPECT_TRUE(panel_->BusDocked());
    ClickOn(Effects(), IDC_BUTTON_BUS);
    EXPECT_FALSE(panel_->BusDocked());
    EXPECT_EQ(Width(panel_->GetSafeHwnd()), narrow);
}

} // namespace

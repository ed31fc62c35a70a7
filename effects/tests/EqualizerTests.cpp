// The Equaliser page: dragging a band's handle stores, shows and sends what it stands
// for, in the left, right and locked modes, with the card's journal and decoded state as
// witnesses.
#include <gtest/gtest.h>

#include <windows.h>

#include "ConsoleFixture.h"
#include "card/EffectState.h"
#include "core/Controls.h"
#include "core/Equalizer.h"
#include "ravelo_res.h"

namespace {

using namespace ravelo;
using namespace ravelo_test;

// Fixture for the tests below. Open prepares preset 2 and brings the page up, Mouse plays the
// pointer, and a test takes Card().NextSequence() before an action so that Sent() lists only what
// that action wrote to the card.
class EqualizerPage : public ConsoleTest {
protected:
    // Opens on preset 2 in `mode`, with the Equaliser page active.
    void Open(int mode) {
        PresetImage image = Numbered(4);
        EffectsPreset preset;
        image.Read(2, &preset);
        preset.Set(field::kEqMode, mode);
        // The two channels get different gains and frequencies, so a test can tell which one was
        // shown, sent or changed. Frequencies are counted from the band's base because each band
        // has its own range.
        for (int b = 0; b < kBands; ++b) {
            preset.Set(field::EqLeftGain(b), 40);
            preset.Set(field::EqRightGain(b), 90);
            preset.Set(field::EqLeftFrequency(b), Band(b).base + 3);
            preset.Set(field::EqRightFrequency(b), Band(b).base + 6);
        }
        // The changed preset has to be in the image before OpenPanel, which is given the image to
        // open on.
        image.Write(2, preset);
        OpenPanel(image);
        ASSERT_TRUE(panel_->SetActivePage(CMainPanel::kEqualizerPage));
        Pump();
    }
    CEqualizerPanel& Page() { return panel_->Equalizer(); }
    void Mouse(UINT message, int x, int y) {
        // Coordinates are the page's client coordinates. SendMessage returns after the page has
        // handled the message, and Pump then lets posted messages run before the test looks.
        Page().SendMessage(message, message == WM_LBUTTONUP ? 0 : MK_LBUTTON, MAKELPARAM(x, y));
        Pump();
    }
};

TEST_F(EqualizerPage, ActivationShowsTheStoredBytesAndSendsThem) {
    Open(kEqModeLeft);
    const card::EffectState state = card::DecodeEffects(Card().Controls());
    EXPECT_EQ(state.bands[2].leftGain, 40);
    EXPECT_EQ(state.bands[2].rightGain, 90);  // both channels sent, the mode's channel last
    // The card has one frequency per band for both channels, so only the left one arrives here;
    // the right one is checked in the preset instead.
    EXPECT_EQ(state.bands[2].frequency, Band(2).base + 3);
    // The labels fit 24 * gain / 127 - 12 dB: 40 gives -4.4, shown as -4, and 95 gives 5.95, shown
    // as +6.
    EXPECT_EQ(Page().GetDlgItemText(IDC_STATIC_GAIN_0 + 2), "40 : -4dB");
    EXPECT_EQ(console_->Preset().Raw(field::EqRightFrequency(2)), Band(2).base + 6);
}

TEST_F(EqualizerPage, DraggingAHandleStoresShowsAndSends) {
    Open(kEqModeLeft);
    const RECT box = Page().Box(1);
    const uint32_t from = Card().NextSequence();
    // The scale starts 7 pixels across and 6 down inside the box and is 72 wide and 76 tall. This
    // press is therefore half way across and a quarter of the way down.
    Mouse(WM_LBUTTONDOWN, box.left + 7 + 36, box.top + 6 + 19);
    // h = 36 / 72, v = 19 / 76: gain 127 - 31.75, +6 dB, frequency 17 + 21.
    EXPECT_EQ(console_->Preset().Raw(field::EqLeftGain(1)), 95);
    EXPECT_EQ(console_->Preset().Raw(field::EqLeftFrequency(1)), 38);
    EXPECT_EQ(console_->Preset().Raw(field::EqRightGain(1)), 90);  // the right channel stays
    EXPECT_EQ(Page().GetDlgItemText(IDC_STATIC_GAIN_0 + 1), "95 : +6dB");
    EXPECT_EQ(Page().GetDlgItemText(IDC_STATIC_FREQUENCY_0 + 1), "38 : 1.27KHz");
    // Controls run by band: 16 + band is the left gain, 20 + band the right gain and 24 + band the
    // frequency. In left mode a drag leaves the right gain's control alone.
    EXPECT_EQ(Sent(from), "17:95 25:38");
    EXPECT_EQ(card::DecodeEffects(Card().Controls()).bands[1].leftGain, 95);
    EXPECT_EQ(panel_->StatusText(2), "002 (*)");
    RECT clip;
    GetClipCursor(&clip);
    const RECT inner = Page().Inner(1);
    POINT corner{inner.left, inner.top};
    // GetClipCursor answers in screen coordinates, so the inner rectangle's corner is converted
    // before the two are compared.
    ClientToScreen(Page().GetSafeHwnd(), &corner);
    EXPECT_EQ(clip.left, corner.x);

    Mouse(WM_MOUSEMOVE, box.left + 7, box.top + 6);  // the scale's top-left corner
    EXPECT_EQ(Page().GetDlgItemText(IDC_STATIC_GAIN_0 + 1), "127 : +12dB");
    EXPECT_EQ(Page().GetDlgItemText(IDC_STATIC_FREQUENCY_0 + 1), "17 : 0.57KHz");
    Mouse(WM_LBUTTONUP, box.left + 7, box.top + 6);
    GetClipCursor(&clip);
    EXPECT_EQ(clip.left, GetSystemMetrics(SM_XVIRTUALSCREEN));  // released
    // Mouse still passes MK_LBUTTON with this move, so what keeps the handle still is the release
    // before it, not the message's flag.
    Mouse(WM_MOUSEMOVE, box.left + 40, box.top + 40);  // no button: nothing moves
    EXPECT_EQ(console_->Preset().Raw(field::EqLeftGain(1)), 127);
}

TEST_F(EqualizerPage, BandsAtTheScalesFarEnd) {
    Open(kEqModeLeft);
    const RECT bass = Page().Box(0), treble = Page().Box(3);
    // The far corner, 72 across and 76 down, gives the band's highest frequency and gain 0.
    Mouse(WM_LBUTTONDOWN, bass.left + 7 + 72, bass.top + 6 + 76);
    EXPECT_EQ(Page().GetDlgItemText(IDC_STATIC_FREQUENCY_0), "15 : 549Hz");
    EXPECT_EQ(Page().GetDlgItemText(IDC_STATIC_GAIN_0), "0 : -12dB");
    // The release ends the drag and its position is not taken for the handle; the tests that
    // release at 0,0 before checking values rely on this.
    Mouse(WM_LBUTTONUP, 0, 0);
    Mouse(WM_LBUTTONDOWN, treble.left + 7 + 72, treble.top + 6 + 38);
    EXPECT_EQ(Page().GetDlgItemText(IDC_STATIC_FREQUENCY_0 + 3), "127 : 18.7KHz");
    Mouse(WM_LBUTTONUP, 0, 0);
}

TEST_F(EqualizerPage, TheRightModeLeavesTheLeftBytesAndLeftResendsThem) {
    Open(kEqModeRight);
    const RECT box = Page().Box(2);
    const uint32_t from = Card().NextSequence();
    Mouse(WM_LBUTTONDOWN, box.left + 7 + 10, box.top + 6 + 10);
    Mouse(WM_LBUTTONUP, 0, 0);
    const int gain = console_->Preset().Raw(field::EqRightGain(2));
    // Right mode sends the right gain, control 20 + 2, but the frequency sent is still the left
    // channel's. The dragged frequency, base + 9, goes into the preset only.
    EXPECT_EQ(Sent(from), "22:" + std::to_string(gain) + " 26:" + std::to_string(Band(2).base + 3));
    EXPECT_EQ(console_->Preset().Raw(field::EqLeftGain(2)), 40);
    EXPECT_EQ(console_->Preset().Raw(field::EqRightFrequency(2)), Band(2).base + 9);

    const uint32_t back = Card().NextSequence();
    // CheckDlgButton changes the button's look without notifying the page, so the click's
    // WM_COMMAND is sent by hand.
    Page().CheckDlgButton(IDC_RADIO_LEFT, BST_CHECKED);
    Page().SendMessage(WM_COMMAND, MAKEWPARAM(IDC_RADIO_LEFT, BN_CLICKED), 0);
    Pump();
    EXPECT_EQ(console_->Preset().Raw(field::kEqMode), kEqModeLeft);
    const std::string sent = Sent(back);
    EXPECT_NE(sent.find("18:40 26:" + std::to_string(Band(2).base + 3)), std::string::npos) << sent;
}

TEST_F(EqualizerPage, LockingCopiesTheHandlesIntoBothChannels) {
    Open(kEqModeLeft);
    const uint32_t from = Card().NextSequence();
    Page().CheckDlgButton(IDC_CHECK_LOCK, BST_CHECKED);
    Page().SendMessage(WM_COMMAND, MAKEWPARAM(IDC_CHECK_LOCK, BN_CLICKED), 0);
    Pump();
    EXPECT_EQ(console_->Preset().Raw(field::kEqMode), kEqModeLocked);
    // The left gain 40 replaces the right channel's 90. The first 14 characters end just after
    // control number 24, so the frequency's value is left out of the comparison.
    EXPECT_EQ(Sent(from).substr(0, 14), "16:40 20:40 24");
    EXPECT_FALSE(Page().GetDlgItem(IDC_RADIO_LEFT).IsWindowEnabled());
    const RECT box = Page().Box(0);
    const uint32_t drag = Card().NextSequence();
    Mouse(WM_LBUTTONDOWN, box.left + 7 + 72, box.top + 6);
    Mouse(WM_LBUTTONUP, 0, 0);
    EXPECT_EQ(Sent(drag), "16:127 20:127 24:15");
    const card::EffectState state = card::DecodeEffects(Card().Controls());
    EXPECT_EQ(state.bands[0].leftGain, 127);
    EXPECT_EQ(state.bands[0].rightGain, 127);
}

} // namespace

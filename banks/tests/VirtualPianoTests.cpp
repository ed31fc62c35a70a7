// The on-screen keyboard in a window of the test's own that answers its events.
#include <gtest/gtest.h>

#include <fw/CustomWindow.h>

#include <vector>

#include "Messages.h"
#include "VirtualPiano.h"

namespace {

constexpr int kFrame = 1094, kScroll = 1097;

// Stands in for the page: keeps every event the keyboard sends and answers `answer`.
class COwner : public fw::CCustomWindow {
public:
    struct SPlayed {
        int status, note;
        LPARAM kind;
    };
    bool Open() {
        // The tests open several owners in one process, so registering must succeed again for the
        // same class name.
        if (!RegisterClass("QuadrelPianoTestOwner") ||
            !Create("QuadrelPianoTestOwner", "piano owner", WS_POPUP, 0, 0, 0, 420, 120))
            return false;
        // For a child window the menu argument is its control id. The width of 390 holds 13 white
        // keys of 30.
        CreateWindowA("STATIC", "", WS_CHILD | WS_VISIBLE, 10, 10, 390, 60, hwnd_, reinterpret_cast<HMENU>(kFrame),
                      nullptr, nullptr);
        CreateWindowA("SCROLLBAR", "", WS_CHILD | WS_VISIBLE | SBS_HORZ, 10, 75, 390, 12, hwnd_,
                      reinterpret_cast<HMENU>(kScroll), nullptr, nullptr);
        return piano.Create(hwnd_, kFrame, kScroll);
    }
    // Destroying the window in the body keeps WindowProc and the members usable while the last
    // messages arrive; once the body ends, the members go.
    ~COwner() override {
        if (hwnd_)
            ::DestroyWindow(hwnd_);
    }
    std::vector<SPlayed> played;
    LRESULT answer = 0;
    tessaly::CVirtualPiano piano;

protected:
    bool WindowProc(UINT message, WPARAM wParam, LPARAM lParam, LRESULT& result) override {
        if (message != UM_PLAYEVENT)
            return false;
        // The message carries a pointer to the event in wParam, so the values are copied here and
        // the pointer is not kept.
        const auto* event = reinterpret_cast<const MidiEvent*>(wParam);
        played.push_back({event->status, event->data1, lParam});
        EXPECT_EQ(event->time, MXMIDI_AT_ONCE);
        EXPECT_EQ(event->data2, 127);
        result = answer;
        return true;
    }
};

// wParam lists the buttons still held, so it is 0 on release.
void Mouse(tessaly::CVirtualPiano& piano, UINT message, int x, int y) {
    piano.SendMessage(message, message == WM_LBUTTONUP ? 0 : MK_LBUTTON, MAKELPARAM(x, y));
}

TEST(VirtualPiano, PressDragReleaseSendsNotesInOrder) {
    COwner owner;
    ASSERT_TRUE(owner.Open());
    const int width = owner.piano.KeyWidth();
    ASSERT_EQ(width, 30);
    EXPECT_EQ(owner.piano.GetWindowText(), "VitualPiano");
    // White key 25 (note 43) is the first shown; the lower half of each key is white.
    Mouse(owner.piano, WM_LBUTTONDOWN, width / 2, 50);
    EXPECT_EQ(owner.piano.HeldNote(), 43);
    Mouse(owner.piano, WM_MOUSEMOVE, width + width / 2, 50);
    // x is 47, still on the second key (30 to 59), so no event may follow. The move before it
    // crossed a key border and sent the note-off for 43 ahead of the note-on for 45.
    Mouse(owner.piano, WM_MOUSEMOVE, width + width / 2 + 2, 55);
    Mouse(owner.piano, WM_LBUTTONUP, width + width / 2, 50);
    const std::vector<std::pair<int, int>> expected = {{0x90, 43}, {0x80, 43}, {0x90, 45}, {0x80, 45}};
    ASSERT_EQ(owner.played.size(), expected.size());
    for (size_t i = 0; i < expected.size(); ++i) {
        EXPECT_EQ(owner.played[i].status, expected[i].first) << i;
        EXPECT_EQ(owner.played[i].note, expected[i].second) << i;
        EXPECT_EQ(owner.played[i].kind, expected[i].first == 0x90 ? 1 : 0) << i;
    }
    EXPECT_EQ(owner.piano.HeldNote(), -1);
}

TEST(VirtualPiano, AnAnswerWithTheEndingBitsEndsThePress) {
    // One of these values is enough by itself: the note-off follows at once, and the later move
    // sends nothing although the button was never released.
    for (const LRESULT answer : {LRESULT(64), LRESULT(2), LRESULT(0x20)}) {
        COwner owner;
        ASSERT_TRUE(owner.Open());
        owner.answer = answer;
        Mouse(owner.piano, WM_LBUTTONDOWN, 5, 50);
        EXPECT_EQ(owner.piano.HeldNote(), -1) << answer;
        ASSERT_EQ(owner.played.size(), 2u) << answer;
        EXPECT_EQ(owner.played[1].status, 0x80) << answer;
        Mouse(owner.piano, WM_MOUSEMOVE, 50, 50);
        EXPECT_EQ(owner.played.size(), 2u) << answer;
    }
}

TEST(VirtualPiano, DragsNearTheEdgesScrollWithinTheLimits) {
    COwner owner;
    ASSERT_TRUE(owner.Open());
    const HWND scroll = owner.GetDlgItem(kScroll).GetSafeHwnd();
    // The scroll position is the first white key plus 4: key 25 gives 29 here, key 4 gives 8, and
    // position 30 gives key 26 below.
    EXPECT_EQ(GetScrollPos(scroll, SB_CTL), 29);
    int low = 0, high = 0;
    GetScrollRange(scroll, SB_CTL, &low, &high);
    EXPECT_EQ(low, 8);
    EXPECT_EQ(high, 75 - owner.piano.KeyWidth());
    Mouse(owner.piano, WM_LBUTTONDOWN, 100, 50);
    // From 25 down to 4 is 21 keys, so 40 moves at the edge leave some over even at one key a
    // move, and those must not pass the limit.
    for (int i = 0; i < 40; ++i)
        Mouse(owner.piano, WM_MOUSEMOVE, 2, 50);
    EXPECT_EQ(owner.piano.FirstWhite(), 4);
    EXPECT_EQ(GetScrollPos(scroll, SB_CTL), 8);
    const int right = owner.piano.KeyWidth() * 13 - 2;
    for (int i = 0; i < 80; ++i)
        Mouse(owner.piano, WM_MOUSEMOVE, right, 50);
    // False here and true one key earlier: the scrolling went as far as it can and no further.
    EXPECT_FALSE(tessaly::CanScrollRight(owner.piano.FirstWhite(), owner.piano.KeyWidth()));
    EXPECT_TRUE(tessaly::CanScrollRight(owner.piano.FirstWhite() - 1, owner.piano.KeyWidth()));
    Mouse(owner.piano, WM_LBUTTONUP, right, 50);
    owner.piano.OnScroll(30);
    EXPECT_EQ(owner.piano.FirstWhite(), 26);
}

} // namespace

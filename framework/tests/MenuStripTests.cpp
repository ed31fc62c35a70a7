// The menu strip over a dialog's placeholder: labels laid out left to right, the raised
// frame, selector captions, and a command chosen from a label's popup reaching the page.
#include <fw/Dialog.h>
#include <fw/MenuStrip.h>

#include <gtest/gtest.h>

#include <string>

#include "framework_tests_res.h"

namespace {

class CStripDialog : public fw::CDialog {
public:
    CStripDialog() : CDialog(IDD_STRIP) {}
    UINT command = 0;

protected:
    // Takes each command as handled, so none goes on to the dialog's default handling; the last id
    // is kept for the test.
    bool OnCommand(UINT id, UINT, HWND) override {
        command = id;
        return true;
    }
};

// GetWindowRect gives screen coordinates. The null source window means the screen, and the RECT is
// converted as two points, giving positions in the page's client area.
RECT PageRect(HWND page, HWND window) {
    RECT r;
    GetWindowRect(window, &r);
    MapWindowPoints(nullptr, page, reinterpret_cast<POINT*>(&r), 2);
    return r;
}

TEST(MenuStrip, LabelsFitThePlaceholderWithAndWithoutTheRaisedFrame) {
    // Each pass uses a new dialog, because CreateButtons works on the placeholder and the second
    // pass needs an untouched one.
    for (bool raised : {false, true}) {
        CStripDialog dialog;
        ASSERT_TRUE(dialog.Create());
        fw::CMenuStrip strip;
        ASSERT_TRUE(strip.LoadMenu(GetModuleHandleA(nullptr), IDR_STRIP_MENU, MAKELANGID(LANG_ENGLISH, SUBLANG_ENGLISH_US)));
        // Set before CreateButtons, which lays out the labels with or without the margin.
        strip.SetRaisedFrame(raised);
        // Measured before the buttons exist, as the original position is what the labels are
        // compared with.
        const RECT before = PageRect(dialog.GetSafeHwnd(), dialog.GetDlgItem(IDC_STRIP_PLACEHOLDER).GetSafeHwnd());
        ASSERT_TRUE(strip.CreateButtons(dialog.GetSafeHwnd(), IDC_STRIP_PLACEHOLDER));
        ASSERT_EQ(strip.ButtonCount(), 2);
        EXPECT_EQ(strip.Button(0)->Caption(), "&Source");
        // With a margin of 0 the same position checks serve for the flat strip.
        const int margin = raised ? fw::CMenuStrip::kFrameMargin : 0;
        const RECT first = PageRect(dialog.GetSafeHwnd(), strip.Button(0)->GetSafeHwnd());
        const RECT second = PageRect(dialog.GetSafeHwnd(), strip.Button(1)->GetSafeHwnd());
        EXPECT_EQ(first.left, before.left + margin) << raised;
        EXPECT_EQ(first.top, before.top + margin) << raised;
        EXPECT_EQ(second.left, first.right + fw::CMenuStrip::kGap) << raised;
        const RECT frame = PageRect(dialog.GetSafeHwnd(), strip.Frame());
        // The frame ends at the last label plus the margin, whatever width the placeholder had.
        EXPECT_EQ(frame.right, second.right + margin) << raised;
        // Raised, the height is the label plus a margin above and below; flat, it is the label
        // plus one pixel.
        EXPECT_EQ(frame.bottom - frame.top, strip.Button(0)->Height() + (raised ? 2 * margin : 1)) << raised;
        EXPECT_EQ(fw::CWindow(strip.Frame()).GetWindowText(), "");
        dialog.EndDialog(0);
    }
}

TEST(MenuStrip, SelectorShowsTheChosenItemAndIsWideEnoughForEach) {
    CStripDialog dialog;
    ASSERT_TRUE(dialog.Create());
    fw::CMenuStrip strip;
    ASSERT_TRUE(strip.LoadMenu(GetModuleHandleA(nullptr), IDR_STRIP_MENU, MAKELANGID(LANG_ENGLISH, SUBLANG_ENGLISH_US)));
    // The true turns label 0 into a selector, whose caption follows the chosen item.
    strip.SetButtonOptions(0, true, 0);
    ASSERT_TRUE(strip.CreateButtons(dialog.GetSafeHwnd(), IDC_STRIP_PLACEHOLDER));
    // Taken before the selection, to show that choosing the longer text does not resize the
    // button.
    const int width = strip.Button(0)->Width();
    ASSERT_TRUE(strip.SelectItem(0, 1));
    EXPECT_EQ(strip.Button(0)->Caption(), "Second, a longer source");
    EXPECT_EQ(strip.Button(0)->Width(), width);  // measured for its longest item
    EXPECT_FALSE(strip.SelectItem(0, 2));
    // SelectItem changed the caption but set no check mark. CheckedItem reads the marks of the
    // menu itself, hence -1 until CheckMenuItem sets one.
    EXPECT_EQ(strip.CheckedItem(0), -1);
    // By position: the 1 is the second entry of the popup, not a command id.
    CheckMenuItem(GetSubMenu(strip.GetMenu(), 0), 1, MF_BYPOSITION | MF_CHECKED);
    EXPECT_EQ(strip.CheckedItem(0), 1);
    dialog.EndDialog(0);
}

// Callback for EnumThreadWindows: TRUE goes on to the next window, FALSE ends the search with the
// result stored through found. "#32768" is the window class Windows uses for popup menus.
BOOL CALLBACK FindPopupMenu(HWND window, LPARAM found) {
    // A longer class name is cut to 15 characters and so can't equal the six of "#32768".
    char kind[16] = {};
    GetClassNameA(window, kind, sizeof(kind));
    if (std::string(kind) != "#32768" || !IsWindowVisible(window))
        return TRUE;
    *reinterpret_cast<HWND*>(found) = window;
    return FALSE;
}

// Picks the first item of the popup that is open on this thread. Other programs on the
// desktop may have popups open too, so the search stays within this thread's windows.
void CALLBACK ChooseFirstItem(HWND, UINT, UINT_PTR timer, DWORD) {
    HWND menu = nullptr;
    EnumThreadWindows(GetCurrentThreadId(), FindPopupMenu, reinterpret_cast<LPARAM>(&menu));
    // The popup is not open yet; the timer keeps running and the next tick looks again.
    if (!menu)
        return;
    // Stopped before the keys are posted, so that a further tick can't post them twice.
    KillTimer(nullptr, timer);
    // Down highlights the first item and Return chooses it. They are posted because the menu's own
    // loop takes its keys from the queue.
    PostMessageA(menu, WM_KEYDOWN, VK_DOWN, 0);
    PostMessageA(menu, WM_KEYDOWN, VK_RETURN, 0);
}

TEST(MenuStrip, ACommandChosenFromALabelsPopupReachesThePage) {
    CStripDialog dialog;
    ASSERT_TRUE(dialog.Create());
    fw::CMenuStrip strip;
    ASSERT_TRUE(strip.LoadMenu(GetModuleHandleA(nullptr), IDR_STRIP_MENU, MAKELANGID(LANG_ENGLISH, SUBLANG_ENGLISH_US)));
    strip.SetRaisedFrame(true);
    ASSERT_TRUE(strip.CreateButtons(dialog.GetSafeHwnd(), IDC_STRIP_PLACEHOLDER));
    // Must be started before the button press, which does not return while the popup is open. The
    // popup's loop dispatches the timer, and so the callback runs inside the press. With no
    // window, SetTimer returns a new id, which the callback receives too.
    const UINT_PTR timer = SetTimer(nullptr, 0, 50, ChooseFirstItem);
    strip.Button(1)->SendMessage(WM_LBUTTONDOWN, MK_LBUTTON, 0);  // returns once the popup closed
    // Covers the case that no popup was found; if the callback already stopped the timer, this
    // call merely fails.
    KillTimer(nullptr, timer);
    MSG message;
    // Delivers what is still queued, so that a command arriving as a posted message is counted by
    // the check below.
    while (PeekMessageA(&message, nullptr, 0, 0, PM_REMOVE))
        DispatchMessageA(&message);
    EXPECT_EQ(dialog.command, static_cast<UINT>(IDM_STRIP_OPTION));
    // Once the popup has closed, no label may still count as open.
    EXPECT_EQ(strip.OpenButton(), nullptr);
    dialog.EndDialog(0);
}

TEST(MenuStrip, LimitCaption) {
    // A limit of 0 means no limit.
    EXPECT_EQ(fw::LimitCaption("Internal MIDI", 0), "Internal MIDI");
    // The first nine characters are "Internal " with a space at the end. The space is dropped
    // before the dots are added, so the result has 11 characters: the limit applies to the kept
    // text, not to the dots.
    EXPECT_EQ(fw::LimitCaption("Internal MIDI", 9), "Internal...");
    EXPECT_EQ(fw::LimitCaption("Internal", 9), "Internal");
}

} // namespace

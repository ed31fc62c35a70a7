// Modal and modeless dialogs from templates: handlers, posted and sent messages,
// timers, exceptions stopped at the dialog procedure.
#include <fw/Application.h>
#include <fw/Dialog.h>

#include <gtest/gtest.h>

#include <stdexcept>
#include <string>
#include <vector>

#include "framework_tests_res.h"

namespace {

// WindowProc tells these two apart by number alone, so they must differ from each other and from
// the messages the dialog gets from Windows.
constexpr UINT kStep = WM_APP + 1;
constexpr UINT kQuestion = WM_USER + 8;

// Drives itself through posted messages: types a text, presses its button, then OK.
class CScriptedDialog : public fw::CDialog {
public:
    CScriptedDialog() : CDialog(IDD_TEST_DIALOG) {}
    std::vector<std::string> events;

protected:
    BOOL OnInitDialog() override {
        events.push_back("init " + GetWindowText());
        // Posted, so the step starts in the modal loop after the initialisation is over. The 1
        // appears later as "step 1".
        PostMessage(kStep, 1);
        return TRUE;
    }
    bool WindowProc(UINT message, WPARAM wParam, LPARAM lParam, LRESULT& result) override {
        if (message == kQuestion) {
            // The sender gets this value back: 21 comes in and 42 goes out.
            result = static_cast<LRESULT>(lParam) * 2;
            return true;
        }
        // False leaves the message to the normal dialog handling, which OnCommand and OnOK depend
        // on.
        if (message != kStep)
            return false;
        events.push_back("step " + std::to_string(wParam));
        SetDlgItemText(IDC_TEST_EDIT, "typed");
        // A message sent within one thread calls WindowProc again before this line goes on, so the
        // answer is recorded before the button press posted below.
        events.push_back("answer " + std::to_string(SendMessage(kQuestion, 0, 21)));
        HWND button = GetDlgItem(IDC_TEST_BUTTON).GetSafeHwnd();
        // Built like a real click: id in the low word, notification code in the high word, button
        // handle in lParam. OnCommand checks all three.
        PostMessage(WM_COMMAND, MAKEWPARAM(IDC_TEST_BUTTON, BN_CLICKED), reinterpret_cast<LPARAM>(button));
        result = 0;
        return true;
    }
    bool OnCommand(UINT id, UINT code, HWND control) override {
        if (id == IDC_TEST_BUTTON && code == BN_CLICKED && control == GetDlgItem(IDC_TEST_BUTTON).GetSafeHwnd()) {
            events.push_back("button");
            // OnCommand returns false for this one, and so it goes on to OnOK.
            PostMessage(WM_COMMAND, IDOK);
            return true;
        }
        return false;
    }
    void OnOK() override {
        events.push_back("ok " + GetDlgItemText(IDC_TEST_EDIT));
        // A value other than IDOK proves that DoModal returns what EndDialog was given.
        EndDialog(42);
    }
};

TEST(Dialog, ModalDialogDrivenByPostedMessagesEndsWithItsResult) {
    CScriptedDialog dialog;
    EXPECT_EQ(dialog.DoModal(), 42);
    const std::vector<std::string> expected = {"init Framework test dialog", "step 1", "answer 42", "button",
                                               "ok typed"};
    // Compares the order as well as the contents; "ok typed" shows that the text set in the step
    // was still in the edit control at the end.
    EXPECT_EQ(dialog.events, expected);
    EXPECT_EQ(dialog.GetSafeHwnd(), nullptr);
}

// Counts timer ticks, ends after the third; a handler that throws on the way must
// not take the dialog (or the process) down.
class CTimerDialog : public fw::CDialog {
public:
    CTimerDialog() : CDialog(IDD_TEST_DIALOG) {}
    int ticks = 0;
    bool threw = false;

protected:
    BOOL OnInitDialog() override {
        PostMessage(kStep);
        // Without a timer nothing would ever end the dialog, so a failed start closes it with -2
        // and the test fails instead of hanging.
        if (!SetTimer(7, 10))
            EndDialog(-2);
        return TRUE;
    }
    bool WindowProc(UINT message, WPARAM, LPARAM, LRESULT&) override {
        if (message == kStep) {
            // Set before the throw, as nothing after it runs. The exception has to be caught
            // before it reaches the Windows code that called the dialog procedure, and the ticks
            // must go on.
            threw = true;
            throw std::runtime_error("handler failure");
        }
        return false;
    }
    void OnTimer(UINT_PTR id) override {
        if (id != 7)
            return;
        // Counts first, so the third tick stops the timer and ends the dialog with 3.
        if (++ticks == 3) {
            KillTimer(7);
            EndDialog(ticks);
        }
    }
};

TEST(Dialog, TimerTicksReachOnTimerAndAnExceptionStopsAtTheProcedure) {
    CTimerDialog dialog;
    EXPECT_EQ(dialog.DoModal(), 3);
    EXPECT_TRUE(dialog.threw);
    EXPECT_EQ(dialog.ticks, 3);
}

TEST(Dialog, MissingTemplateFailsWithoutAWindow) {
    fw::CDialog dialog(IDD_MISSING);
    // The failure value, distinct from any result the other tests end their dialogs with.
    EXPECT_EQ(dialog.DoModal(), -1);
    EXPECT_FALSE(dialog.Create());
    EXPECT_EQ(dialog.GetSafeHwnd(), nullptr);
}

// A modeless dialog: Cancel destroys it, and its destruction ends the message loop.
class CModelessDialog : public fw::CDialog {
public:
    CModelessDialog() : CDialog(IDD_TEST_DIALOG, ::GetModuleHandleA(nullptr)) {}
    bool destroyed = false;

protected:
    BOOL OnInitDialog() override {
        // Stays queued until RunMessageLoop, so the window still exists for the checks made right
        // after Create.
        PostMessage(WM_COMMAND, IDCANCEL);
        return TRUE;
    }
    void OnDestroy() override {
        // The 9 posted below travels in WM_QUIT and comes back as the result of RunMessageLoop.
        destroyed = true;
        ::PostQuitMessage(9);
    }
};

TEST(Dialog, ModelessDialogCancelDestroysIt) {
    CModelessDialog dialog;
    ASSERT_TRUE(dialog.Create());
    EXPECT_TRUE(dialog.IsWindow());
    EXPECT_FALSE(dialog.Create());  // one window per object
    EXPECT_EQ(fw::RunMessageLoop(), 9);
    EXPECT_TRUE(dialog.destroyed);
    EXPECT_EQ(dialog.GetSafeHwnd(), nullptr);
}

} // namespace

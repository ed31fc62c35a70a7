// Plain and subclassed windows, and objects that go away before their windows.
#include <fw/CustomWindow.h>
#include <fw/Dialog.h>
#include <fw/PropertyPage.h>
#include <fw/PropertySheet.h>

#include <gtest/gtest.h>

#include <memory>

#include "framework_tests_res.h"

namespace {

constexpr UINT kPing = WM_USER + 30;

// Answers kPing and counts the text changes it lets through to the control.
class CPingControl : public fw::CCustomWindow {
public:
    int textChanges = 0;

protected:
    bool WindowProc(UINT message, WPARAM wParam, LPARAM, LRESULT& result) override {
        if (message == WM_SETTEXT)
            ++textChanges;  // not handled: the edit control still takes the text
        if (message != kPing)
            return false;
        result = static_cast<LRESULT>(wParam) + 1;
        return true;
    }
};

TEST(WindowLifetime, SubclassedControlKeepsItsOwnBehaviourAndIsGivenBack) {
    fw::CDialog dialog(IDD_TEST_DIALOG);
    ASSERT_TRUE(dialog.Create());
    HWND edit = dialog.GetDlgItem(IDC_TEST_EDIT).GetSafeHwnd();
    LONG_PTR ownProcedure = ::GetWindowLongPtrA(edit, GWLP_WNDPROC);
    {
        CPingControl control;
        ASSERT_TRUE(control.SubclassWindow(edit));
        EXPECT_FALSE(control.SubclassWindow(edit));
        CPingControl other;
        EXPECT_FALSE(other.SubclassWindow(edit));  // already taken over
        EXPECT_FALSE(other.SubclassWindow(nullptr));

        EXPECT_EQ(::SendMessageA(edit, kPing, 41, 0), 42);
        EXPECT_TRUE(control.SetWindowText("through"));
        EXPECT_EQ(control.textChanges, 1);
        EXPECT_EQ(dialog.GetDlgItemText(IDC_TEST_EDIT), "through");
    }
    // The object is gone: the control has its own procedure back.
    EXPECT_EQ(::GetWindowLongPtrA(edit, GWLP_WNDPROC), ownProcedure);
    EXPECT_EQ(::SendMessageA(edit, kPing, 41, 0), 0);
    EXPECT_TRUE(::SetWindowTextA(edit, "still an edit"));
    EXPECT_EQ(dialog.GetDlgItemText(IDC_TEST_EDIT), "still an edit");
}

TEST(WindowLifetime, ModelessDialogGoesWithItsObject) {
    HWND window = nullptr;
    {
        fw::CDialog dialog(IDD_TEST_DIALOG);
        ASSERT_TRUE(dialog.Create());
        window = dialog.GetSafeHwnd();
    }
    EXPECT_FALSE(::IsWindow(window));
}

TEST(WindowLifetime, ModelessSheetGoesWithItsObjectAfterItsPages) {
    HWND sheetWindow = nullptr;
    HWND pageWindow = nullptr;
    {
        auto page = std::make_unique<fw::CPropertyPage>(IDD_PAGE_ONE);
        fw::CPropertySheet sheet("fwtest lifetime sheet");
        sheet.AddPage(page.get());
        ASSERT_TRUE(sheet.Create());
        sheetWindow = sheet.GetSafeHwnd();
        pageWindow = page->GetSafeHwnd();
        ASSERT_TRUE(::IsWindow(pageWindow));
        page.reset();  // the page object first, as members of a derived sheet go
        EXPECT_TRUE(::IsWindow(pageWindow));
    }
    EXPECT_FALSE(::IsWindow(sheetWindow));
    EXPECT_FALSE(::IsWindow(pageWindow));
}

} // namespace

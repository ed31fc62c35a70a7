// Property sheets of two pages: build, page switching with kill-activation veto,
// active page, OK and Cancel answered by the pages, modeless sheets.
#include <fw/Application.h>
#include <fw/PropertyPage.h>
#include <fw/PropertySheet.h>

#include <gtest/gtest.h>

#include <functional>
#include <string>

#include "framework_tests_res.h"

namespace {

// Lies in the WM_APP range, clear of the sheet's own PSM_ messages, which are numbered from
// WM_USER.
constexpr UINT kRun = WM_APP + 2;

// A page that counts the calls of its hooks and answers them as its switches say. The switches can
// be changed while the sheet is open, so one test can see a refusal and then an agreement.
class CTestPage : public fw::CPropertyPage {
public:
    CTestPage(UINT templateId, const char* title) : CPropertyPage(templateId) {
        // Title and icon are set before the page joins a sheet, which takes the tab's label and
        // image from them.
        SetTitle(title);
        SetIcon(::LoadIcon(nullptr, IDI_APPLICATION));
    }
    int initialised = 0;
    int activations = 0;
    int deactivations = 0;
    int applies = 0;
    int cancelQueries = 0;
    // While true, OnKillActive returns false and the sheet has to stay on this page.
    bool keepFocus = false;
    bool refuseApply = false;
    bool refuseCancel = false;
    std::function<void()> onRefused;  // runs when the page refuses OK or Cancel

protected:
    BOOL OnInitDialog() override {
        ++initialised;
        return TRUE;
    }
    bool OnSetActive() override {
        ++activations;
        return true;
    }
    bool OnKillActive() override {
        ++deactivations;
        return !keepFocus;
    }
    bool OnApply() override {
        ++applies;
        return Refused(refuseApply);
    }
    bool OnQueryCancel() override {
        ++cancelQueries;
        return Refused(refuseCancel);
    }

private:
    // Shared by OK and Cancel. The callback runs before the refusal has reached the sheet, so
    // whatever it starts should be posted, not done on the spot.
    bool Refused(bool refuse) {
        if (refuse && onRefused)
            onRefused();
        return !refuse;
    }
};

// A sheet that runs a test step on each posted kRun.
class CTestSheet : public fw::CPropertySheet {
public:
    CTestSheet() : CPropertySheet("Framework test sheet"), first(IDD_PAGE_ONE, "First"), second(IDD_PAGE_TWO, "Second") {
        // The sheet refers to these very objects, as GetActivePage shows by returning their
        // addresses. As members they live as long as the sheet object.
        AddPage(&first);
        AddPage(&second);
    }
    CTestPage first;
    CTestPage second;
    std::function<void(CTestSheet&, WPARAM)> step;
    bool firstPageAtInit = false;
    // Starts as true, the opposite of what is expected, so the check also fails if OnInitDialog
    // never ran.
    bool secondPageAtInit = true;
    int destroyed = 0;
    bool quitOnDestroy = false;

protected:
    BOOL OnInitDialog() override {
        firstPageAtInit = first.GetSafeHwnd() != nullptr;
        secondPageAtInit = second.GetSafeHwnd() != nullptr;
        // Posted, so that the first step runs in the sheet's message loop after the initialisation
        // is complete.
        PostMessage(kRun, 1);
        return TRUE;
    }
    bool WindowProc(UINT message, WPARAM wParam, LPARAM, LRESULT& result) override {
        // False passes the other messages on; the sheet's own behaviour depends on them.
        if (message != kRun)
            return false;
        if (step)
            step(*this, wParam);
        result = 0;
        return true;
    }
    void OnDestroy() override {
        ++destroyed;
        // Set for the modeless test alone, where WM_QUIT has to end the loop; the 4 comes back
        // from RunMessageLoop. The modal sheets end by themselves.
        if (quitOnDestroy)
            ::PostQuitMessage(4);
    }
};

// The control copies the label into the zero-filled buffer, so a tab that can't be read gives an
// empty string. Labels of up to 63 characters fit.
std::string TabText(fw::CWindow tabs, int index) {
    char text[64] = {};
    TCITEMA item = {};
    item.mask = TCIF_TEXT;
    item.pszText = text;
    item.cchTextMax = sizeof(text);
    tabs.SendMessage(TCM_GETITEMA, static_cast<WPARAM>(index), reinterpret_cast<LPARAM>(&item));
    return text;
}

TEST(PropertySheets, BuildsTwoPagesAndSwitchesWithKillActiveVeto) {
    CTestSheet sheet;
    // Answered before there is a window: the first page is the default.
    EXPECT_EQ(sheet.GetActiveIndex(), 0);
    sheet.step = [](CTestSheet& s, WPARAM) {
        fw::CWindow tabs = s.GetTabControl();
        EXPECT_TRUE(tabs.IsWindow());
        EXPECT_EQ(tabs.SendMessage(TCM_GETITEMCOUNT), 2);
        EXPECT_EQ(TabText(tabs, 0), "First");
        EXPECT_EQ(TabText(tabs, 1), "Second");
        EXPECT_NE(tabs.SendMessage(TCM_GETIMAGELIST), 0);  // the pages' tab icons
        EXPECT_EQ(s.GetWindowText(), "Framework test sheet");

        // The sheet's standard buttons are reached by their dialog ids and can be renamed or
        // hidden like other controls.
        s.GetDlgItem(IDOK).SetWindowText("Save");
        s.GetDlgItem(IDOK).ShowWindow(SW_HIDE);
        s.GetDlgItem(IDCANCEL).SetWindowText("&Quit");
        EXPECT_FALSE(s.GetDlgItem(IDOK).IsWindowVisible());
        EXPECT_EQ(s.GetDlgItem(IDCANCEL).GetWindowText(), "&Quit");
        fw::CWindow apply = s.GetDlgItem(0x3021);  // the sheet's Apply button, when there is one
        // Passes when the sheet has no such button as well as when the button is hidden.
        EXPECT_FALSE(apply.IsWindow() && apply.IsWindowVisible());

        EXPECT_EQ(s.GetActiveIndex(), 0);
        EXPECT_EQ(s.GetActivePage(), &s.first);
        // Showing the start page counts as its first activation.
        EXPECT_EQ(s.first.activations, 1);

        s.first.keepFocus = true;
        // The veto: the first page is asked once and refuses, so the switch fails, the index stays
        // 0 and the second page is not activated.
        EXPECT_FALSE(s.SetActivePage(1));
        EXPECT_EQ(s.GetActiveIndex(), 0);
        EXPECT_EQ(s.first.deactivations, 1);
        EXPECT_EQ(s.second.activations, 0);
        // A page's window is created on the first visit, and the refused switch did not get that
        // far.
        EXPECT_EQ(s.second.GetSafeHwnd(), nullptr);

        s.first.keepFocus = false;
        // The same switch, now by page object instead of index, creates the second page's window
        // and activates it once.
        EXPECT_TRUE(s.SetActivePage(&s.second));
        EXPECT_EQ(s.GetActiveIndex(), 1);
        EXPECT_EQ(s.GetActivePage(), &s.second);
        EXPECT_EQ(s.second.initialised, 1);
        EXPECT_EQ(s.second.activations, 1);
        // An index past the end is refused and leaves the current page in place.
        EXPECT_FALSE(s.SetActivePage(5));
        EXPECT_EQ(s.GetActiveIndex(), 1);
        // Closes the sheet without a button; the 7 becomes the result of DoModal.
        s.EndDialog(7);
    };
    EXPECT_EQ(sheet.DoModal(), 7);
    EXPECT_TRUE(sheet.firstPageAtInit);   // OnInitDialog runs after the start page exists
    EXPECT_FALSE(sheet.secondPageAtInit);
    EXPECT_EQ(sheet.destroyed, 1);
    EXPECT_EQ(sheet.GetSafeHwnd(), nullptr);
    EXPECT_EQ(sheet.first.GetSafeHwnd(), nullptr);
}

TEST(PropertySheets, LabelTabsNamesEachTabWithItsImageOnOneRow) {
    CTestSheet sheet;
    sheet.step = [](CTestSheet& s, WPARAM) {
        fw::CWindow tabs = s.GetTabControl();
        // Puts the multi-line style on first, so that the check further down shows LabelTabs
        // taking it off.
        tabs.ModifyStyle(0, TCS_MULTILINE);
        s.LabelTabs({"Downloads", "Memory"});
        for (int i = 0; i < 2; ++i) {
            TCITEMA item = {};
            item.mask = TCIF_IMAGE;
            // Preset to a value that can't match, in case the control does not fill it in.
            item.iImage = -1;
            tabs.SendMessage(TCM_GETITEMA, static_cast<WPARAM>(i), reinterpret_cast<LPARAM>(&item));
            // Tab 0 shows image 0 and tab 1 image 1: the new labels must not cost the tabs their
            // pictures.
            EXPECT_EQ(item.iImage, i);
        }
        EXPECT_EQ(TabText(tabs, 0), "Downloads");
        EXPECT_EQ(TabText(tabs, 1), "Memory");
        EXPECT_EQ(::GetWindowLongA(tabs.GetSafeHwnd(), GWL_STYLE) & TCS_MULTILINE, 0);
        s.EndDialog(1);
    };
    EXPECT_EQ(sheet.DoModal(), 1);
}

TEST(PropertySheets, StartsOnTheChosenPage) {
    CTestSheet sheet;
    // Accepted without a window; the choice is kept until DoModal builds the sheet.
    EXPECT_TRUE(sheet.SetActivePage(1));
    sheet.step = [](CTestSheet& s, WPARAM) {
        EXPECT_EQ(s.GetActiveIndex(), 1);
        // The page that was passed over never got a window, so its OnInitDialog did not run.
        EXPECT_EQ(s.first.initialised, 0);
        s.EndDialog(1);
    };
    EXPECT_EQ(sheet.DoModal(), 1);
}

TEST(PropertySheets, NotificationFromAnotherWindowIsNotASheetNotification) {
    CTestSheet sheet;
    sheet.step = [](CTestSheet& s, WPARAM) {
        // Would turn an accepted notification into a veto; it is reset before the sheet closes, so
        // the page does not hold it open.
        s.first.keepFocus = true;
        // A forged kill-activation from the page's own edit control, not from the sheet.
        NMHDR forged = {s.first.GetDlgItem(IDC_PAGE_EDIT).GetSafeHwnd(), IDC_PAGE_EDIT, static_cast<UINT>(PSN_KILLACTIVE)};
        // The code is that of a real kill-activation, but the sender named in the header is the
        // edit control. The page has to look at the sender and leave its hook uncalled.
        s.first.SendMessage(WM_NOTIFY, IDC_PAGE_EDIT, reinterpret_cast<LPARAM>(&forged));
        EXPECT_EQ(s.first.deactivations, 0);
        s.first.keepFocus = false;
        s.EndDialog(2);
    };
    EXPECT_EQ(sheet.DoModal(), 2);
}

// A page refuses the first press of a sheet button, agrees to the second.
struct RefusalCase {
    // Becomes the last part of the test's name, so it must be unique and made of letters, digits
    // or underscores.
    const char* name;
    int button;                  // PSBTN_OK or PSBTN_CANCEL
    bool CTestPage::*refuse;     // the page's refusal switch
    int CTestPage::*asked;       // how often the page was asked
    // True when the sheet is expected to return a positive result, false for 0.
    bool closedWithOk;
};

class RefusalTest : public testing::TestWithParam<RefusalCase> {};

TEST_P(RefusalTest, PageRefusingKeepsTheSheetOpenUntilItAgrees) {
    const RefusalCase& refusal = GetParam();
    CTestSheet sheet;
    // The member pointers let one test body serve both buttons: the case names the switch to set
    // here and the counter to read at the end.
    sheet.first.*refusal.refuse = true;
    // Step 1 presses the button and the page refuses, which posts step 2. That step lifts the
    // refusal and presses again, the page agrees and the sheet closes, so the page was asked
    // twice. Posting lets the first press finish before the second begins.
    sheet.first.onRefused = [&sheet] { sheet.PostMessage(kRun, 2); };
    sheet.step = [&refusal](CTestSheet& s, WPARAM step) {
        if (step == 2)
            s.first.*refusal.refuse = false;
        // Posted too, so the press is handled after this step has returned.
        s.PostMessage(PSM_PRESSBUTTON, static_cast<WPARAM>(refusal.button));
    };
    INT_PTR result = sheet.DoModal();
    // A sheet closed with OK returns a positive value, with Cancel 0, and a failed one -1. The
    // next check is needed because -1 would also count as not closed with OK.
    EXPECT_EQ(result > 0, refusal.closedWithOk) << result;
    EXPECT_GE(result, 0);
    EXPECT_EQ(sheet.first.*refusal.asked, 2);
}

// The last argument names the instances "Ok" and "Cancel" instead of numbering them.
INSTANTIATE_TEST_SUITE_P(
    PropertySheets, RefusalTest,
    testing::Values(RefusalCase{"Ok", PSBTN_OK, &CTestPage::refuseApply, &CTestPage::applies, true},
                    RefusalCase{"Cancel", PSBTN_CANCEL, &CTestPage::refuseCancel, &CTestPage::cancelQueries, false}),
    [](const testing::TestParamInfo<RefusalCase>& info) { return std::string(info.param.name); });

TEST(PropertySheets, EndDialogSkipsThePagesCancelCheck) {
    CTestSheet sheet;
    sheet.first.refuseCancel = true;
    // The page would refuse a Cancel, yet the sheet closes with 3: EndDialog does not ask the
    // pages, as the counter of 0 confirms.
    sheet.step = [](CTestSheet& s, WPARAM) { s.EndDialog(3); };
    EXPECT_EQ(sheet.DoModal(), 3);
    EXPECT_EQ(sheet.first.cancelQueries, 0);
}

TEST(PropertySheets, ModelessSheetIsDestroyedByTheMessageLoopOnceClosed) {
    CTestSheet sheet;
    sheet.quitOnDestroy = true;
    // Cancel does not destroy a modeless sheet by itself. The message loop has to notice that the
    // sheet has closed and destroy its window, which leads to OnDestroy and the quit message.
    sheet.step = [](CTestSheet& s, WPARAM) { s.PostMessage(PSM_PRESSBUTTON, PSBTN_CANCEL); };
    ASSERT_TRUE(sheet.Create());
    // The posted step has not run yet, as no loop is turning, so the sheet is still open for these
    // checks.
    EXPECT_TRUE(sheet.IsWindow());
    EXPECT_TRUE(sheet.firstPageAtInit);
    EXPECT_EQ(sheet.GetActiveIndex(), 0);
    EXPECT_FALSE(sheet.Create());  // one window per object
    EXPECT_EQ(fw::RunMessageLoop(), 4);
    EXPECT_EQ(sheet.destroyed, 1);
    // Unlike EndDialog, the button does ask the page, and exactly once.
    EXPECT_EQ(sheet.first.cancelQueries, 1);
    EXPECT_EQ(sheet.GetSafeHwnd(), nullptr);
}

} // namespace

namespace {

TEST(PropertySheets, MissingPageTemplateOrNoPagesFailsWithoutAWindow) {
    fw::CPropertySheet empty("fwtest empty sheet");
    // A sheet without pages can't be built; both ways of opening it report failure.
    EXPECT_EQ(empty.DoModal(), -1);
    EXPECT_FALSE(empty.Create());

    fw::CPropertyPage missing(IDD_MISSING);
    fw::CPropertySheet sheet("fwtest missing page");
    sheet.AddPage(&missing);
    // The template is found missing only when the sheet is opened, as AddPage returns nothing to
    // test. One unusable page makes the complete sheet fail, and no handle is left behind.
    EXPECT_EQ(sheet.DoModal(), -1);
    EXPECT_EQ(sheet.GetSafeHwnd(), nullptr);
}

} // namespace

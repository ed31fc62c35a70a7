// Which control texts do not fit, measured with the controls' own fonts; the template a
// dialog was made from.
#include <fw/Dialog.h>
#include <fw/ListView.h>
#include <fw/TextFit.h>

#include <gtest/gtest.h>

#include <set>
#include <tuple>

#include "framework_tests_res.h"

namespace {

TEST(TextFit, ReportsEveryCutTextAndNothingElse) {
    fw::CDialog dialog(IDD_FIT);
    ASSERT_TRUE(dialog.Create());
    const fw::CListView list(dialog.GetDlgItem(IDC_FIT_LIST));
    ASSERT_EQ(list.InsertColumn(0, "Name :", list.HeaderWidthFor("Name :")), 0);
    ASSERT_EQ(list.InsertColumn(1, "Priority :", list.HeaderWidthFor("Priority :") - 1), 1);
    ASSERT_EQ(list.InsertColumn(2, "Size :", 120), 2);

    // id, kind, too tall (rather than too wide)
    using Misfit = std::tuple<int, std::string, bool>;
    std::set<Misfit> found;
    for (const fw::STextMisfit& misfit : fw::FindTextMisfits(dialog.GetSafeHwnd())) {
        found.insert({misfit.controlId, misfit.kind, misfit.height});
        EXPECT_GT(misfit.needed, misfit.available) << misfit.text;
        EXPECT_EQ(GetDlgCtrlID(misfit.control), misfit.controlId);
    }
    const std::set<Misfit> expected = {
        {IDC_FIT_WRAPS, "static", true},   // wraps into a second line the control does not show
        {IDC_FIT_WORD, "static", false},   // one word wider than the control
        {IDC_FIT_ONE_LINE, "static", false},
        {IDC_FIT_BUTTON, "button", false},
        {IDC_FIT_CHECK, "check box", false},
        {IDC_FIT_LIST, "column header", false},  // "Priority :", one pixel short
    };
    EXPECT_EQ(found, expected);
}

TEST(TextFit, DialogsKnowTheirTemplate) {
    fw::CDialog dialog(IDD_FIT);
    ASSERT_TRUE(dialog.Create());
    HMODULE module = nullptr;
    EXPECT_EQ(fw::TemplateOf(dialog.GetSafeHwnd(), &module), UINT(IDD_FIT));
    EXPECT_EQ(module, GetModuleHandleA(nullptr));
    EXPECT_EQ(fw::TemplateOf(dialog.GetDlgItem(IDC_FIT_LIST).GetSafeHwnd()), 0u);
}

} // namespace

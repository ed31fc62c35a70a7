// Report list view: columns, items and sub-items, item data, images and selection
// round-trip through the real control.
#include <fw/Dialog.h>
#include <fw/Handles.h>
#include <fw/ListView.h>

#include <gtest/gtest.h>

#include <string>

#include "framework_tests_res.h"

namespace {

// Gives each test a fresh dialog whose list has three columns. The dialog's window owns the
// control, and list_ refers to it by handle.
class ListViewTest : public testing::Test {
protected:
    void SetUp() override {
        // The fatal assertions in SetUp keep the test body from running against a missing control.
        ASSERT_TRUE(dialog_.Create());
        list_ = fw::CListView(dialog_.GetDlgItem(IDC_LIST_ITEMS));
        ASSERT_TRUE(list_.IsWindow());
        // InsertColumn returns the index of the new column. Columns 1 and 2 must exist before
        // sub-item texts are stored under those numbers.
        ASSERT_EQ(list_.InsertColumn(0, "Name", 120), 0);
        ASSERT_EQ(list_.InsertColumn(1, "Priority", 60), 1);
        ASSERT_EQ(list_.InsertColumn(2, "Size", 60), 2);
    }
    fw::CDialog dialog_{IDD_LIST};
    fw::CListView list_;
};

TEST_F(ListViewTest, ItemsAndSubItemsRoundTrip) {
    struct Row {
        const char* name;
        const char* priority;
        const char* size;
        LPARAM data;
    };
    // Chosen for the edges: leading spaces, an empty name, and item data that is positive,
    // negative and zero, so that -1 must not be taken for an error.
    const Row rows[] = {
        {"bank4m.94b (0)", "0", "  4096.0 Kb", 0x1234},
        {"- Free Slot (1) -", "--", "--- ---", -1},
        {"", "127", "", 0},
    };
    for (int i = 0; i < 3; ++i) {
        // The item has to exist before its sub-item texts and its data can be set.
        ASSERT_EQ(list_.InsertItem(i, rows[i].name), i);
        EXPECT_TRUE(list_.SetItemText(i, 1, rows[i].priority));
        EXPECT_TRUE(list_.SetItemText(i, 2, rows[i].size));
        EXPECT_TRUE(list_.SetItemData(i, rows[i].data));
    }
    ASSERT_EQ(list_.GetItemCount(), 3);
    // Read back in a second loop, so that a later insertion that disturbed an earlier row would
    // show.
    for (int i = 0; i < 3; ++i) {
        SCOPED_TRACE(i);
        EXPECT_EQ(list_.GetItemText(i, 0), rows[i].name);
        EXPECT_EQ(list_.GetItemText(i, 1), rows[i].priority);
        EXPECT_EQ(list_.GetItemText(i, 2), rows[i].size);
        EXPECT_EQ(list_.GetItemData(i), rows[i].data);
    }

    // Inserting in front moves the others down.
    ASSERT_EQ(list_.InsertItem(0, "front"), 0);
    EXPECT_EQ(list_.GetItemText(1, 0), "bank4m.94b (0)");
    // The item data moves along with the text, from index 0 to index 1.
    EXPECT_EQ(list_.GetItemData(1), 0x1234);

    EXPECT_TRUE(list_.DeleteItem(0));
    EXPECT_EQ(list_.GetItemText(0, 0), "bank4m.94b (0)");
    EXPECT_TRUE(list_.DeleteAllItems());
    EXPECT_EQ(list_.GetItemCount(), 0);
}

TEST_F(ListViewTest, LongTextsComeBackWhole) {
    // Far longer than an ordinary fixed buffer. The added "y" gives column 2 a length of 1001, so
    // a mixed-up column or a lost last character would be noticed.
    const std::string longText(1000, 'x');
    ASSERT_EQ(list_.InsertItem(0, longText.c_str()), 0);
    EXPECT_TRUE(list_.SetItemText(0, 2, (longText + "y").c_str()));
    EXPECT_EQ(list_.GetItemText(0, 0), longText);
    EXPECT_EQ(list_.GetItemText(0, 2), longText + "y");
}

// With one item at index 0, index 5 lies past the end and -1 before the start. Reading gives a
// neutral value and changing returns false.
TEST_F(ListViewTest, MissingItemsAnswerEmpty) {
    ASSERT_EQ(list_.InsertItem(0, "only"), 0);
    EXPECT_EQ(list_.GetItemText(5, 0), "");
    EXPECT_EQ(list_.GetItemText(-1, 0), "");
    // Looks the same as an existing item whose data is 0, so the value alone does not prove that
    // an item is there.
    EXPECT_EQ(list_.GetItemData(5), 0);
    EXPECT_EQ(list_.GetItemImage(5), -1);
    EXPECT_FALSE(list_.SetItemText(5, 0, "none"));
    EXPECT_FALSE(list_.SelectItem(5));
    EXPECT_FALSE(list_.DeleteItem(5));
}

TEST_F(ListViewTest, SelectionRoundTrips) {
    for (int i = 0; i < 4; ++i)
        ASSERT_EQ(list_.InsertItem(i, "row"), i);
    EXPECT_EQ(list_.GetSelectedItem(), -1);
    // Selecting moves the selection: after 2 and then 0, the answer must be 0.
    EXPECT_TRUE(list_.SelectItem(2));
    EXPECT_EQ(list_.GetSelectedItem(), 2);
    EXPECT_TRUE(list_.SelectItem(0));
    EXPECT_EQ(list_.GetSelectedItem(), 0);
    // Here -1 is a valid request that clears the selection, unlike an index past the end, which is
    // refused.
    EXPECT_TRUE(list_.SelectItem(-1));
    EXPECT_EQ(list_.GetSelectedItem(), -1);
}

TEST_F(ListViewTest, ImagesRoundTripAndTheImageListStaysTheCallers) {
    fw::CImageList images(::ImageList_Create(16, 16, ILC_COLOR32 | ILC_MASK, 2, 2));
    ASSERT_TRUE(images.IsValid());
    // A shared system icon, which must not be destroyed by the test. Adding it twice gives images
    // 0 and 1, so an item can show an index other than 0.
    HICON icon = ::LoadIcon(nullptr, IDI_APPLICATION);
    ASSERT_EQ(::ImageList_AddIcon(images.Get(), icon), 0);
    ASSERT_EQ(::ImageList_AddIcon(images.Get(), icon), 1);
    // Returns the list set before, and there was none.
    EXPECT_EQ(list_.SetImageList(images.Get()), nullptr);

    ASSERT_EQ(list_.InsertItem(0, "with image", 1), 0);
    ASSERT_EQ(list_.InsertItem(1, "plain"), 1);
    EXPECT_EQ(list_.GetItemImage(0), 1);
    // Image 0 is a real image, so setting it must work as it does for any other index.
    EXPECT_TRUE(list_.SetItemImage(1, 0));
    EXPECT_EQ(list_.GetItemImage(1), 0);

    // The control must not destroy the list with itself.
    dialog_.DestroyWindow();
    // A list view destroys its image lists with itself unless it has the LVS_SHAREIMAGELISTS
    // style. Two images still counted after the window is gone mean that the caller's owner can
    // free the list below.
    EXPECT_EQ(::ImageList_GetImageCount(images.Get()), 2);
    EXPECT_TRUE(images.Close());
}

} // namespace

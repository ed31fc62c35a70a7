// A report-style list view control (one that already exists, usually in a dialog
// template). Not owning: the control belongs to its dialog.
#pragma once

#include <windows.h>
#include <commctrl.h>

#include <string>

#include <fw/Window.h>

namespace fw {

// The room a column header keeps on each side of its text, in pixels.
int HeaderTextMargin();

class CListView : public CWindow {
public:
    explicit CListView(HWND control = nullptr) : CWindow(control) {}
    explicit CListView(CWindow control) : CWindow(control) {}

    // The column width that shows `text` whole in the column header: its width in the
    // list's font and the header's margins.
    int HeaderWidthFor(const char* text) const;
    // Returns the new column's index, -1 on failure.
    int InsertColumn(int index, const char* text, int width, int format = LVCFMT_LEFT) const;
    // Returns the new item's index, -1 on failure. image -1: no image.
    int InsertItem(int index, const char* text, int image = -1) const;
    bool SetItemText(int item, int subItem, const char* text) const;
    std::string GetItemText(int item, int subItem) const;
    bool SetItemData(int item, LPARAM data) const;
    LPARAM GetItemData(int item) const;  // 0 for an item that does not exist
    bool SetItemImage(int item, int image) const;
    int GetItemImage(int item) const;  // -1 for an item that does not exist
    int GetItemCount() const;
    bool DeleteItem(int item) const;
    bool DeleteAllItems() const;

    // The caller keeps the image list: the control is switched to shared image lists
    // (LVS_SHAREIMAGELISTS) so it never destroys it. Returns the list it replaces.
    HIMAGELIST SetImageList(HIMAGELIST images, int which = LVSIL_SMALL) const;
    DWORD SetExtendedStyle(DWORD style) const;  // returns the style before

    // The first selected item, -1 when none.
    int GetSelectedItem() const;
    // Selects and focuses one item alone; -1 clears the selection.
    bool SelectItem(int item) const;
    // The item at a point of the control's client area, -1 when none.
    int HitTest(POINT point) const;
};

} // namespace fw

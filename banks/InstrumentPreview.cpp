/*
 * Lists instrument files inside a common file dialog. The hook runs for the child dialog made from
 * the template, and the standard dialog is that child's parent, so folder and width are asked of
 * the parent. Once the dialog is ready, and again at each folder change, the list is stretched and
 * then refilled through InstrumentFilesIn.
 */
#include "InstrumentPreview.h"

#include <commctrl.h>

#include <fw/ListView.h>
#include <fw/TextFit.h>

#include "Texts.h"
#include "tessaly_res.h"

namespace tessaly {

namespace {

// The list spans the dialog's width but these pixels.
constexpr int kPreviewMargin = 20;

void FillPreview(HWND child) {
    char folder[MAX_PATH] = {};
    // The answer is the length of the folder path, or negative on failure; the old rows then stay.
    if (SendMessageA(GetParent(child), CDM_GETFOLDERPATH, sizeof(folder), reinterpret_cast<LPARAM>(folder)) <= 0)
        return;
    std::string path = folder;
    if (!path.empty() && path.back() != '\\')
        path += '\\';
    const fw::CListView list(GetDlgItem(child, IDC_LIST_PREVIEW_FILES));
    list.DeleteAllItems();
    int row = 0;
    for (const std::string& name : InstrumentFilesIn(path))
        list.InsertItem(row++, name.c_str());
}

void StretchPreview(HWND child) {
    RECT parent, item;
    GetClientRect(GetParent(child), &parent);
    const HWND list = GetDlgItem(child, IDC_LIST_PREVIEW_FILES);
    GetWindowRect(list, &item);
    // Converts the rectangle as two points from screen to child coordinates, which MoveWindow
    // expects.
    MapWindowPoints(nullptr, child, reinterpret_cast<POINT*>(&item), 2);
    const int width = parent.right - parent.left - kPreviewMargin;
    MoveWindow(list, item.left, item.top, width > 0 ? width : 0, item.bottom - item.top, TRUE);
    // The column stays 24 pixels narrower than the list: a parent 600 wide gives a list of 580 and
    // a column of 556.
    fw::CListView(list).SendMessage(LVM_SETCOLUMNWIDTH, 0, width > 24 ? width - 24 : 0);
}

} // namespace

std::vector<std::string> InstrumentFilesIn(const std::string& folder) {
    std::vector<std::string> names;
    WIN32_FIND_DATAA found;
    const HANDLE search = FindFirstFileA((folder + "*.94i").c_str(), &found);
    if (search == INVALID_HANDLE_VALUE)
        return names;
    do {
        // A folder whose name ends in the pattern matches too and is left out.
        if (!(found.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY))
            names.push_back(found.cFileName);
    } while (FindNextFileA(search, &found));
    FindClose(search);
    return names;
}

UINT_PTR CALLBACK InstrumentPreviewHook(HWND child, UINT message, WPARAM, LPARAM lParam) {
    switch (message) {
    case WM_INITDIALOG: {
        fw::SetTemplateOf(child, GetModuleHandleA(nullptr), IDD_INSTRUMENT_PREVIEW);
        const fw::CListView list(GetDlgItem(child, IDC_LIST_PREVIEW_FILES));
        list.InsertColumn(0, Text(IDS_EDITOR_COLUMN_FILES).c_str(), 100);
        return TRUE;
    }
    case WM_SIZE:
        StretchPreview(child);
        return 0;
    case WM_NOTIFY: {
        const auto* header = reinterpret_cast<const NMHDR*>(lParam);
        if (header && (header->code == CDN_FOLDERCHANGE || header->code == CDN_INITDONE)) {
            StretchPreview(child);
            FillPreview(child);
        }
        return 0;
    }
    default:
        return 0;
    }
}

} // namespace tessaly

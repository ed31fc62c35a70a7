/*
 * Turns list view messages into calls with plain arguments and strings. Each call fills the
 * structure its message needs and sends it to the control, which holds all the data; no copy is
 * kept here. Null texts are passed as empty ones. Failure shows as the control's own answer:
 * false, -1 or 0, depending on the call.
 */
#include <fw/ListView.h>

#include <vector>

namespace fw {

namespace {
constexpr size_t kLongestText = 0x10000;  // longer item texts are cut
} // namespace

// The blank space at one side of a header text: 6 pixels where SM_CXEDGE is 2.
int HeaderTextMargin() { return 3 * ::GetSystemMetrics(SM_CXEDGE); }

// The control measures only the characters, so both margins are added: a 50 pixel text with
// margins of 6 needs 62.
int CListView::HeaderWidthFor(const char* text) const {
    const int width = static_cast<int>(SendMessage(LVM_GETSTRINGWIDTHA, 0, reinterpret_cast<LPARAM>(text ? text : "")));
    return width + 2 * HeaderTextMargin();
}

int CListView::InsertColumn(int index, const char* text, int width, int format) const {
    LVCOLUMNA column = {};
    column.mask = LVCF_FMT | LVCF_WIDTH | LVCF_TEXT | LVCF_SUBITEM;
    column.fmt = format;
    column.cx = width;
    column.pszText = const_cast<char*>(text ? text : "");
    // Columns inserted in the order 0, 1, 2 thus show the subitems of the same numbers.
    column.iSubItem = index;
    return static_cast<int>(SendMessage(LVM_INSERTCOLUMNA, static_cast<WPARAM>(index), reinterpret_cast<LPARAM>(&column)));
}

// A negative `image` leaves the image out of the mask. Use the returned index for later calls: a
// sorting list may place the item elsewhere than at `index`.
int CListView::InsertItem(int index, const char* text, int image) const {
    LVITEMA item = {};
    item.mask = LVIF_TEXT | (image >= 0 ? LVIF_IMAGE : 0);
    item.iItem = index;
    item.pszText = const_cast<char*>(text ? text : "");
    item.iImage = image;
    return static_cast<int>(SendMessage(LVM_INSERTITEMA, 0, reinterpret_cast<LPARAM>(&item)));
}

bool CListView::SetItemText(int item, int subItem, const char* text) const {
    LVITEMA entry = {};
    entry.iSubItem = subItem;
    entry.pszText = const_cast<char*>(text ? text : "");
    return SendMessage(LVM_SETITEMTEXTA, static_cast<WPARAM>(item), reinterpret_cast<LPARAM>(&entry)) != FALSE;
}

// An index out of range gives an empty text. A 300 character text fills the first buffer with 255
// characters, which equals size - 1, so the loop tries 512; there 300 is below 511 and the text is
// complete.
std::string CListView::GetItemText(int item, int subItem) const {
    if (item < 0 || item >= GetItemCount())
        return std::string();
    // The message answers the length copied; a full buffer may mean a longer text.
    for (size_t size = 256;; size *= 2) {
        std::vector<char> buffer(size);
        LVITEMA entry = {};
        entry.iSubItem = subItem;
        entry.pszText = buffer.data();
        entry.cchTextMax = static_cast<int>(size);
        LRESULT length = SendMessage(LVM_GETITEMTEXTA, static_cast<WPARAM>(item), reinterpret_cast<LPARAM>(&entry));
        size_t copied = length > 0 ? static_cast<size_t>(length) : 0;
        // At the largest size the text is returned even if the buffer is full, which ends the loop
        // with at most 65535 characters.
        if (copied < size - 1 || size >= kLongestText)
            return std::string(buffer.data(), copied < size ? copied : size - 1);
    }
}

bool CListView::SetItemData(int item, LPARAM data) const {
    LVITEMA entry = {};
    entry.mask = LVIF_PARAM;
    entry.iItem = item;
    entry.lParam = data;
    return SendMessage(LVM_SETITEMA, 0, reinterpret_cast<LPARAM>(&entry)) != FALSE;
}

// 0 can be the stored value or a failure; the caller cannot tell them apart.
LPARAM CListView::GetItemData(int item) const {
    LVITEMA entry = {};
    entry.mask = LVIF_PARAM;
    entry.iItem = item;
    return SendMessage(LVM_GETITEMA, 0, reinterpret_cast<LPARAM>(&entry)) ? entry.lParam : 0;
}

bool CListView::SetItemImage(int item, int image) const {
    LVITEMA entry = {};
    entry.mask = LVIF_IMAGE;
    entry.iItem = item;
    entry.iImage = image;
    return SendMessage(LVM_SETITEMA, 0, reinterpret_cast<LPARAM>(&entry)) != FALSE;
}

int CListView::GetItemImage(int item) const {
    LVITEMA entry = {};
    entry.mask = LVIF_IMAGE;
    entry.iItem = item;
    return SendMessage(LVM_GETITEMA, 0, reinterpret_cast<LPARAM>(&entry)) ? entry.iImage : -1;
}

int CListView::GetItemCount() const { return static_cast<int>(SendMessage(LVM_GETITEMCOUNT)); }

bool CListView::DeleteItem(int item) const { return SendMessage(LVM_DELETEITEM, static_cast<WPARAM>(item)) != FALSE; }

bool CListView::DeleteAllItems() const { return SendMessage(LVM_DELETEALLITEMS) != FALSE; }

HIMAGELIST CListView::SetImageList(HIMAGELIST images, int which) const {
    // Without this style the control destroys its image lists along with itself. With it they stay
    // the caller's to destroy, and so does the list returned as the previous one.
    if (!(::GetWindowLongA(hwnd_, GWL_STYLE) & LVS_SHAREIMAGELISTS))
        ::SetWindowLongA(hwnd_, GWL_STYLE, ::GetWindowLongA(hwnd_, GWL_STYLE) | LVS_SHAREIMAGELISTS);
    return reinterpret_cast<HIMAGELIST>(
        SendMessage(LVM_SETIMAGELIST, static_cast<WPARAM>(which), reinterpret_cast<LPARAM>(images)));
}

DWORD CListView::SetExtendedStyle(DWORD style) const {
    // The mask of 0 makes the control replace all its extended styles: any not in `style` are
    // switched off. The former styles come back.
    return static_cast<DWORD>(SendMessage(LVM_SETEXTENDEDLISTVIEWSTYLE, 0, static_cast<LPARAM>(style)));
}

int CListView::GetSelectedItem() const {
    // Starting at -1 includes item 0 in the search. The answer is the first selected item, or -1
    // when there is none.
    return static_cast<int>(SendMessage(LVM_GETNEXTITEM, static_cast<WPARAM>(-1), MAKELPARAM(LVNI_SELECTED, 0)));
}

// Leaves exactly one item selected, focused and in view, even in a list that allows several. A
// negative `item` only clears the selection.
bool CListView::SelectItem(int item) const {
    LVITEMA clear = {};
    clear.stateMask = LVIS_SELECTED | LVIS_FOCUSED;
    // Item -1 addresses every item.
    if (!SendMessage(LVM_SETITEMSTATE, static_cast<WPARAM>(-1), reinterpret_cast<LPARAM>(&clear)))
        return false;
    if (item < 0)
        return true;
    LVITEMA select = {};
    select.stateMask = LVIS_SELECTED | LVIS_FOCUSED;
    select.state = LVIS_SELECTED | LVIS_FOCUSED;
    if (!SendMessage(LVM_SETITEMSTATE, static_cast<WPARAM>(item), reinterpret_cast<LPARAM>(&select)))
        return false;
    // FALSE means a partly visible item does not suffice; the list scrolls until it shows whole.
    SendMessage(LVM_ENSUREVISIBLE, static_cast<WPARAM>(item), FALSE);
    return true;
}

// `point` is in the list's client coordinates; -1 means no item lies there.
int CListView::HitTest(POINT point) const {
    LVHITTESTINFO info = {};
    info.pt = point;
    return static_cast<int>(SendMessage(LVM_HITTEST, 0, reinterpret_cast<LPARAM>(&info)));
}

} // namespace fw

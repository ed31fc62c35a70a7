/*
 * Finds controls whose text does not fit their space, and remembers which dialog template a window
 * came from. FindTextMisfits walks the windows below a given one and hands each to a CMeasurer,
 * which chooses a check by window class and collects the misfits. Template id and module are kept
 * apart from this as two window properties, written by TagTemplate, read by TemplateOf and removed
 * by UntagTemplate.
 */
#include <fw/TextFit.h>

#include <commctrl.h>

#include <fw/ListView.h>

#include <algorithm>

#include "Internal.h"

namespace fw {

namespace {

// Room the controls keep around their text, in pixels, as the system's controls draw it.
constexpr int kPushButtonMargin = 4;  // each side: the frame and the focus rectangle
constexpr int kCheckGap = 4;          // between the check box and its text
constexpr int kGroupCaptionMargin = 8;  // each side of a group box's caption

const char kTemplateProperty[] = "fw.Template";
const char kModuleProperty[] = "fw.Module";

std::string ClassOf(HWND window) {
    char name[64] = {};
    GetClassNameA(window, name, sizeof(name));
    return name;
}

std::string TextOf(HWND window) {
    const int length = GetWindowTextLengthA(window);
    // One byte more than the text for the terminator. The resize below cuts the string to what was
    // really copied, which can be less than the length first reported.
    std::string text(static_cast<size_t>(length) + 1, '\0');
    text.resize(static_cast<size_t>(GetWindowTextA(window, text.data(), length + 1)));
    return text;
}

// The size `text` takes in `window`'s font, wrapped at `width` when `flags` asks for it.
SIZE Measure(HWND window, const std::string& text, UINT flags, int width) {
    HDC dc = GetDC(window);
    HFONT font = reinterpret_cast<HFONT>(SendMessageA(window, WM_GETFONT, 0, 0));
    // A control that was never given a font answers WM_GETFONT with null and draws in the system
    // font.
    HGDIOBJ old = SelectObject(dc, font ? static_cast<HGDIOBJ>(font) : GetStockObject(SYSTEM_FONT));
    // Callers subtract margins, so a narrow control can give a width of zero or less; at least 1
    // is used for wrapping.
    RECT rect = {0, 0, std::max(width, 1), 0};
    // DT_CALCRECT only computes the rectangle and draws nothing. Wrapped text grows downwards, and
    // sideways only when a single word is wider than the rectangle.
    DrawTextA(dc, text.c_str(), static_cast<int>(text.size()), &rect, flags | DT_CALCRECT | DT_EXPANDTABS | DT_NOCLIP);
    // The old font goes back first, because a device context must not be released with a foreign
    // object selected.
    SelectObject(dc, old);
    ReleaseDC(window, dc);
    return {rect.right - rect.left, rect.bottom - rect.top};
}

// One object serves a whole walk: Control is called once for each window, and misfits grows in the
// order of the walk.
class CMeasurer {
public:
    std::vector<STextMisfit> misfits;

    void Control(HWND control) {
        const LONG style = GetWindowLongA(control, GWL_STYLE);
        // Tests the control's own style bit, not whether it is on screen, so controls in a window
        // that is still hidden are measured too.
        if (!(style & WS_VISIBLE))
            return;
        const std::string kind = ClassOf(control);
        if (lstrcmpiA(kind.c_str(), "Static") == 0)
            Static(control, style);
        else if (lstrcmpiA(kind.c_str(), "Button") == 0)
            Button(control, style);
        else if (kind == WC_LISTVIEWA)
            ListView(control, style);
        else if (kind == WC_TABCONTROLA)
            TabStrip(control, style);
    }

private:
    // A negative height turns the height test off. Width is tested first, and a control gets at
    // most one entry here. In a space of 100 by 26, text of 120 by 30 is reported as 120 against
    // 100, and text of 90 by 30 as 30 against 26 with the last field true.
    void Check(HWND control, const char* kind, const std::string& text, UINT flags, int width, int height) {
        if (text.empty())
            return;
        const SIZE size = Measure(control, text, flags, width);
        if (size.cx > width)
            misfits.push_back({control, GetDlgCtrlID(control), kind, text, size.cx, width, false});
        else if (height >= 0 && size.cy > height)
            misfits.push_back({control, GetDlgCtrlID(control), kind, text, size.cy, height, true});
    }

    static RECT Client(HWND control) {
        RECT client = {};
        GetClientRect(control, &client);
        return client;
    }

    void Static(HWND control, LONG style) {
        const LONG type = style & SS_TYPEMASK;
        // Without SS_NOPREFIX an ampersand marks the next letter and is not drawn itself, so it
        // must not add to the width.
        UINT flags = (style & SS_NOPREFIX) ? DT_NOPREFIX : 0;
        // These types break lines at words, so their text usually runs out of height before width.
        if (type == SS_LEFT || type == SS_CENTER || type == SS_RIGHT)
            flags |= DT_WORDBREAK;
        else if (type == SS_SIMPLE)
            flags |= DT_SINGLELINE;
        else if (type != SS_LEFTNOWORDWRAP)
            return;  // pictures, frames, owner-drawn
        if (style & SS_ELLIPSISMASK)
            return;  // shortened on purpose
        const RECT client = Client(control);
        Check(control, "static", TextOf(control), flags, client.right, client.bottom);
    }

    void Button(HWND control, LONG style) {
        if (style & (BS_ICON | BS_BITMAP))
            return;
        const LONG type = style & BS_TYPEMASK;
        const RECT client = Client(control);
        const bool wraps = (style & BS_MULTILINE) != 0;
        const UINT flags = wraps ? DT_WORDBREAK : DT_SINGLELINE;
        // A single-line caption is checked for width only.
        const int height = wraps ? client.bottom : -1;
        switch (type) {
        case BS_PUSHBUTTON:
        case BS_DEFPUSHBUTTON:
            // A client width of 75 leaves 75 - 2 * 4 = 67 pixels for the caption.
            Check(control, "button", TextOf(control), flags, client.right - 2 * kPushButtonMargin, height);
            return;
        case BS_CHECKBOX:
        case BS_AUTOCHECKBOX:
        case BS_RADIOBUTTON:
        case BS_AUTORADIOBUTTON:
        case BS_3STATE:
        case BS_AUTO3STATE:
            // A push-like check box or radio button is drawn as a push button, with no box beside
            // the text.
            if (style & BS_PUSHLIKE)
                Check(control, "button", TextOf(control), flags, client.right - 2 * kPushButtonMargin, height);
            else
                Check(control, "check box", TextOf(control), flags,
                      client.right - GetSystemMetrics(SM_CXMENUCHECK) - kCheckGap, height);
            return;
        case BS_GROUPBOX:
            Check(control, "group box", TextOf(control), DT_SINGLELINE, client.right - 2 * kGroupCaptionMargin, -1);
            return;
        default:
            return;  // owner-drawn and user buttons draw themselves
        }
    }

    void ListView(HWND control, LONG style) {
        // Column headings show only in report view, and only when the header is not turned off.
        if ((style & LVS_TYPEMASK) != LVS_REPORT || (style & LVS_NOCOLUMNHEADER))
            return;
        HWND header = ListView_GetHeader(control);
        // A list without a header control counts as having no columns.
        const int count = header ? Header_GetItemCount(header) : 0;
        for (int i = 0; i < count; ++i) {
            char text[256] = {};
            HDITEMA item = {};
            item.mask = HDI_TEXT;
            item.pszText = text;
            item.cchTextMax = sizeof(text);
            RECT rect = {};
            if (!SendMessageA(header, HDM_GETITEMA, i, reinterpret_cast<LPARAM>(&item)) ||
                !Header_GetItemRect(header, i, &rect))
                continue;
            const int width = rect.right - rect.left - 2 * HeaderTextMargin();
            // Measured in the header's own font, which need not be the list's. The misfit below
            // still names the list control, not the header.
            const SIZE size = Measure(header, text, DT_SINGLELINE, width);
            if (text[0] && size.cx > width)
                misfits.push_back({control, GetDlgCtrlID(control), "column header", text, static_cast<int>(size.cx), width, false});
        }
    }

    // A single-line strip must show every tab: one past its edge brings scroll arrows.
    void TabStrip(HWND control, LONG style) {
        if (style & TCS_MULTILINE)
            return;
        const int count = TabCtrl_GetItemCount(control);
        const RECT client = Client(control);
        for (int i = 0; i < count; ++i) {
            RECT rect = {};
            // Tab edges are compared with the strip's client area, and only the first tab past it
            // is reported. With tabs ending at 80, 170 and 260 in a strip 200 wide, the third
            // gives 260 against 200.
            if (!TabCtrl_GetItemRect(control, i, &rect) || rect.right <= client.right)
                continue;
            char text[256] = {};
            TCITEMA item = {};
            item.mask = TCIF_TEXT;
            item.pszText = text;
            item.cchTextMax = sizeof(text);
            SendMessageA(control, TCM_GETITEMA, i, reinterpret_cast<LPARAM>(&item));
            misfits.push_back({control, GetDlgCtrlID(control), "tab strip", text, static_cast<int>(rect.right),
                               static_cast<int>(client.right), false});
            return;
        }
    }
};

BOOL CALLBACK MeasureChild(HWND child, LPARAM context) {
    reinterpret_cast<CMeasurer*>(context)->Control(child);
    // TRUE keeps the enumeration going; FALSE would end it at this window.
    return TRUE;
}

} // namespace

std::vector<STextMisfit> FindTextMisfits(HWND window) {
    CMeasurer measurer;
    // EnumChildWindows also visits children of children, so the controls on nested dialogs are
    // included. It returns after the last one, so the measurer can live on the stack.
    EnumChildWindows(window, MeasureChild, reinterpret_cast<LPARAM>(&measurer));
    return std::move(measurer.misfits);
}

UINT TemplateOf(HWND window, HMODULE* module) {
    if (module)
        *module = static_cast<HMODULE>(GetPropA(window, kModuleProperty));
    // A window without tags gives id 0 and a null module, so a template id of 0 cannot be told
    // from no tag.
    return static_cast<UINT>(reinterpret_cast<UINT_PTR>(GetPropA(window, kTemplateProperty)));
}

void SetTemplateOf(HWND window, HINSTANCE module, UINT templateId) { detail::TagTemplate(window, module, templateId); }

namespace detail {

void TagTemplate(HWND window, HINSTANCE module, UINT templateId) {
    // The number itself is stored as the property's value, so there is nothing to free when the
    // property is removed.
    SetPropA(window, kTemplateProperty, reinterpret_cast<HANDLE>(static_cast<UINT_PTR>(templateId)));
    SetPropA(window, kModuleProperty, module);
}

// Properties have to be removed before their window is gone; DialogProcedure calls this at
// WM_NCDESTROY.
void UntagTemplate(HWND window) {
    RemovePropA(window, kTemplateProperty);
    RemovePropA(window, kModuleProperty);
}

} // namespace detail

} // namespace fw

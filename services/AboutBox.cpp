// The suite's about box: the calling program's version record over the library's picture.
#include "Lumora.h"

#include <shellapi.h>

#include <fw/Handles.h>

#include <string>
#include <vector>

#include "LibraryDialog.h"
#include "ProductSettings.h"
#include "Resources.h"
#include "core/Applications.h"
#include "lumora_res.h"

namespace lumora {

namespace {

// DisplayAboutBox looks up an application by its id and runs a modal dialog for it. Setup fills in
// the texts first, then loads the picture and last places everything in pixels. Captions and
// picture come from the library's resources, while the version entries are read from the file of
// the module that ResourceModule names. The picture is painted when the background is erased, and
// the text controls draw transparently over it. A click on the window closes the box, and one on
// the web address opens that address first.
constexpr int kWidth = 390;
constexpr int kHeight = 255;
constexpr COLORREF kTextColour = RGB(255, 255, 255);
constexpr COLORREF kCreditColour = RGB(191, 191, 191);

// The entries the box shows from a version record; missing ones stay empty.
struct VersionTexts {
    std::string description, fileVersion, product, productVersion, legal;
};

// Any step that fails returns the texts empty, so the box still opens, only without those entries.
VersionTexts ReadVersion(HMODULE module) {
    VersionTexts texts;
    char path[MAX_PATH];
    const DWORD length = GetModuleFileNameA(module, path, MAX_PATH);
    // A result equal to the buffer size means the path was cut, and a cut path would name the
    // wrong file.
    if (length == 0 || length >= MAX_PATH)
        return texts;
    DWORD handle = 0;
    const DWORD size = GetFileVersionInfoSizeA(path, &handle);
    if (size == 0)
        return texts;
    std::vector<char> record(size);
    if (!GetFileVersionInfoA(path, 0, size, record.data()))
        return texts;
    struct Translation { WORD language, codePage; };
    Translation* translations = nullptr;
    UINT bytes = 0;
    // The strings lie in a block named after language and code page, so the first translation must
    // be known before any entry can be asked for. Language 0x0409 with code page 0x04B0 gives
    // \StringFileInfo\040904b0\, which is 25 characters and fits the prefix buffer.
    if (!VerQueryValueA(record.data(), "\\VarFileInfo\\Translation", reinterpret_cast<void**>(&translations), &bytes) ||
        bytes < sizeof(Translation))
        return texts;
    char prefix[40];
    wsprintfA(prefix, "\\StringFileInfo\\%04x%04x\\", translations[0].language, translations[0].codePage);
    // VerQueryValueA returns a pointer into `record`, so the text is copied before that buffer
    // goes away. A missing entry gives an empty string.
    const auto entry = [&](const char* name) {
        char* value = nullptr;
        UINT chars = 0;
        const std::string query = std::string(prefix) + name;
        if (!VerQueryValueA(record.data(), query.c_str(), reinterpret_cast<void**>(&value), &chars) || !value)
            return std::string();
        return std::string(value);
    };
    texts.description = entry("FileDescription");
    texts.fileVersion = entry("FileVersion");
    texts.product = entry("ProductName");
    texts.productVersion = entry("ProductVersion");
    texts.legal = entry("LegalCopyright");
    return texts;
}

class CAboutBox : public CLibraryDialog {
public:
    CAboutBox(const Application& app, bool credit) : CLibraryDialog(IDD_ABOUT), app_(app), credit_(credit) {}

private:
    BOOL OnInitBox() override {
        HMODULE library = LibraryModule();
        ::SetWindowTextA(Handle(), LoadText(library, app_.nameText).c_str());
        const VersionTexts version = ReadVersion(ResourceModule());
        SetText(IDC_ABOUT_FILE_VERSION,
                Substitute(LoadText(library, IDS_FILE_VERSION), {version.description, version.fileVersion}));
        SetText(IDC_ABOUT_PRODUCT_VERSION,
                Substitute(LoadText(library, IDS_PRODUCT_VERSION), {version.product, version.productVersion}));
        SetText(IDC_ABOUT_LEGAL, version.legal);
        // Kept as a member so that a click later opens the same address that is shown.
        address_ = WebAddress();
        SetText(IDC_ABOUT_WEB_ADDRESS, address_);
        SetText(IDC_ABOUT_VISIT, LoadText(library, IDS_VISIT_WEB_SITE));
        if (credit_) {
            SetText(IDC_ABOUT_CREDIT, CreditLine());
            // The control uses the font without owning it, so the font is a member and lives as
            // long as the box. If none is found, the control keeps the dialog's font.
            if (FindFont(&creditFont_, "Arial", 3))
                ::SendDlgItemMessageA(Handle(), IDC_ABOUT_CREDIT, WM_SETFONT,
                                    reinterpret_cast<WPARAM>(creditFont_.GetSafeHandle()), FALSE);
        }
        LoadPicture();
        Layout();
        return TRUE;
    }

    void SetText(int id, const std::string& text) { ::SetDlgItemTextA(Handle(), id, text.c_str()); }

    // The picture as a DIB section, with a palette made from its colour table.
    void LoadPicture() {
        // LR_CREATEDIBSECTION keeps the bitmap's own colour table, which GetDIBColorTable reads
        // below. Zero for width and height means the resource's real size.
        picture_.Attach(static_cast<HBITMAP>(
            LoadImageA(LibraryModule(), MAKEINTRESOURCEA(IDB_ABOUT_PICTURE), IMAGE_BITMAP, 0, 0, LR_CREATEDIBSECTION)));
        if (!picture_)
            return;
        RGBQUAD colours[256];
        UINT count = 0;
        {
            // The colour table can only be read while the bitmap is selected into a device
            // context. The inner block ends that selection at once, so that Paint can select the
            // bitmap again.
            const fw::CMemoryDC memory(CreateCompatibleDC(nullptr));
            const fw::CSelectedObject selected(memory.Get(), picture_.Get());
            count = selected.Selected() ? GetDIBColorTable(memory.Get(), 0, 256, colours) : 0;
        }
        // A bitmap with more than 8 bits a pixel has no colour table, and Paint then works without
        // a palette.
        if (count == 0)
            return;
        // LOGPALETTE already contains one entry, so the buffer has room for one more than `count`.
        std::vector<BYTE> storage(sizeof(LOGPALETTE) + count * sizeof(PALETTEENTRY));
        auto* palette = reinterpret_cast<LOGPALETTE*>(storage.data());
        palette->palVersion = 0x300;
        palette->palNumEntries = static_cast<WORD>(count);
        for (UINT i = 0; i < count; ++i)
            palette->palPalEntry[i] = {colours[i].rgbRed, colours[i].rgbGreen, colours[i].rgbBlue, 0};
        palette_.Attach(CreatePalette(palette));
    }

    // A client area of exactly 390 x 255 pixels with the texts placed over the picture.
    void Layout() {
        // AdjustWindowRectEx moves left and top below zero, so the size is the difference of the
        // edges. A frame of 3 pixels on each side gives -3 to 393, a width of 396.
        RECT frame = {0, 0, kWidth, kHeight};
        AdjustWindowRectEx(&frame, GetWindowLongA(Handle(), GWL_STYLE), FALSE, GetWindowLongA(Handle(), GWL_EXSTYLE));
        const int width = frame.right - frame.left;
        const int height = frame.bottom - frame.top;
        SetWindowPos(Handle(), nullptr, (GetSystemMetrics(SM_CXSCREEN) - width) / 2,
                     (GetSystemMetrics(SM_CYSCREEN) - height) / 2, width, height, SWP_NOZORDER);
        // Positions are client pixels that match the picture, not dialog units. Each line starts
        // at 24 and is 390 - 48 = 342 wide, which leaves the same margin on the right.
        const struct { int id, top, height; } lines[] = {
            {IDC_ABOUT_FILE_VERSION, 112, 16}, {IDC_ABOUT_PRODUCT_VERSION, 130, 16}, {IDC_ABOUT_LEGAL, 148, 16},
            {IDC_ABOUT_VISIT, 180, 16},        {IDC_ABOUT_WEB_ADDRESS, 198, 16},     {IDC_ABOUT_CREDIT, 230, 14},
        };
        for (const auto& line : lines)
            SetWindowPos(Item(line.id), nullptr, 24, line.top, kWidth - 48, line.height, SWP_NOZORDER);
    }

    void Paint(HDC dc) {
        RECT client;
        ::GetClientRect(Handle(), &client);
        // Black goes down first, so the light texts stay readable when the picture could not be
        // loaded.
        FillRect(dc, &client, static_cast<HBRUSH>(GetStockObject(BLACK_BRUSH)));
        if (!picture_)
            return;
        // The device context belongs to the caller, so its former palette is put back at the end.
        // The palette has to be realized before the blit for its colours to count.
        HPALETTE oldPalette = palette_ ? SelectPalette(dc, palette_.Get(), FALSE) : nullptr;
        if (palette_)
            RealizePalette(dc);
        {
            const fw::CMemoryDC memory(CreateCompatibleDC(dc));
            const fw::CSelectedObject selected(memory.Get(), picture_.Get());
            BITMAP info = {};
            GetObjectA(picture_.Get(), sizeof(info), &info);
            SetStretchBltMode(dc, COLORONCOLOR);
            StretchBlt(dc, 0, 0, client.right, client.bottom, memory.Get(), 0, 0, info.bmWidth, info.bmHeight, SRCCOPY);
        }
        if (oldPalette)
            SelectPalette(dc, oldPalette, FALSE);
    }

    bool WindowProc(UINT message, WPARAM wParam, LPARAM lParam, LRESULT& result) override {
        switch (message) {
        case WM_ERASEBKGND:
            Paint(reinterpret_cast<HDC>(wParam));
            // A nonzero result tells Windows that the background is done, so the default erase
            // does not paint over the picture.
            result = TRUE;
            return true;
        case WM_CTLCOLORSTATIC: {
            HDC dc = reinterpret_cast<HDC>(wParam);
            const bool creditLine = GetDlgCtrlID(reinterpret_cast<HWND>(lParam)) == IDC_ABOUT_CREDIT;
            SetTextColor(dc, creditLine ? kCreditColour : kTextColour);
            SetBkMode(dc, TRANSPARENT);
            // The empty brush leaves the picture visible behind the text. A text changed later
            // would be drawn over the old one, but here the texts are set only during setup.
            result = reinterpret_cast<LRESULT>(GetStockObject(NULL_BRUSH));
            return true;
        }
        case WM_SETCURSOR:
            // wParam is the window under the pointer, so the hand shows over the address alone.
            if (reinterpret_cast<HWND>(wParam) != Item(IDC_ABOUT_WEB_ADDRESS))
                return false;
            SetCursor(LoadCursor(nullptr, IDC_HAND));
            result = TRUE;
            return true;
        case WM_LBUTTONDOWN:
            EndDialog(IDOK);
            result = 0;
            return true;
        default:
            return false;
        }
    }

    bool OnCommand(UINT id, UINT code, HWND) override {
        // A static control sends STN_CLICKED only if it has the SS_NOTIFY style, so the address
        // needs it in the dialog template.
        if (id != IDC_ABOUT_WEB_ADDRESS || code != STN_CLICKED)
            return false;
        ShellExecuteA(Handle(), "open", address_.c_str(), nullptr, ".", SW_SHOWNORMAL);
        EndDialog(IDOK);
        return true;
    }

    // Only a reference is held, so the application entry must outlive the box.
    const Application& app_;
    bool credit_;
    std::string address_;
    fw::CFont creditFont_;
    fw::CBitmap picture_;
    fw::CUniqueHandle<fw::GdiObjectTraits<HPALETTE>> palette_;
};

} // namespace

} // namespace lumora

LUMORA_API BOOL DisplayAboutBox(UINT id, UINT flags) {
    using namespace lumora;
    try {
        const Application* app = FindApplication(id);
        if (!app)
            return FALSE;
        // The credit line needs both id 1 and the lowest flag bit: id 1 with flags 3 shows it, id
        // 2 with flags 1 does not.
        CAboutBox box(*app, id == 1 && (flags & 1) != 0);
        // DoModal gives -1 when the dialog cannot be created, so TRUE means that the box was
        // shown, however it was closed.
        return box.DoModal() != -1;
    } catch (...) {
        // Exceptions end here, because the callers of an exported function may be built with
        // another runtime or language.
        return FALSE;
    }
}

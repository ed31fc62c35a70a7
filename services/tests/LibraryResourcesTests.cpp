// The library's own resources: texts in every language, icons, picture and animation.
#include <gtest/gtest.h>

#include <windows.h>
#include <commctrl.h>

#include <fw/Handles.h>

#include <string>

#include "Lumora.h"
#include "lumora_res.h"

namespace {

// GetModuleHandleA finds the DLL only if the process has already loaded it, and takes no
// reference, so there is nothing to free.
HMODULE Library() { return GetModuleHandleA("Lumora.dll"); }

// The text as stored for exactly that language, without the English fallback.
std::wstring StoredText(UINT id, LANGID language) {
    // String resources are stored in blocks of 16, numbered from 1. Id 35 is in block 35 / 16 + 1
    // = 3, at entry 35 % 16 = 3.
    HRSRC info = FindResourceExA(Library(), reinterpret_cast<LPCSTR>(RT_STRING), MAKEINTRESOURCEA(id / 16 + 1),
                                 language);
    if (!info)
        return {};
    const auto* p = static_cast<const WCHAR*>(LockResource(LoadResource(Library(), info)));
    // Each entry is a length word followed by that many characters, with no NUL. Skipping one
    // means stepping over 1 + length words; an unused id is a lone 0 and comes out as an empty
    // string.
    for (UINT i = 0; i < id % 16; ++i)
        p += 1 + *p;
    return std::wstring(p + 1, *p);
}

} // namespace

TEST(LibraryResources, TranslatedTextsKeepTheirArguments) {
    // Every translation of a formatted text takes as many "%s" as the English one.
    const UINT formatted[] = {IDS_CANT_LAUNCH, IDS_NOT_TOGETHER, IDS_NOT_IN_MODE, IDS_FILE_VERSION,
                              IDS_PRODUCT_VERSION};
    const UINT plain[] = {IDS_NOT_TWICE, IDS_VISIT_WEB_SITE, IDS_APP_NOT_REGISTERED, IDS_MODE_MULTIMEDIA,
                          IDS_MODE_OCTAVO, IDS_APP_MANAGER, IDS_APP_UNKNOWN, IDS_OK, IDS_CANCEL, IDS_YES,
                          IDS_NO, IDS_ABORT, IDS_IGNORE, IDS_RETRY, IDS_CREDIT_LINE, IDS_DRIVERS_NOT_LOADED};
    const LANGID languages[] = {0x407, 0x40A, 0x40C, 0x410, 0x413};
    // Counts only "%s", resuming two characters after each match; "%s and %s" gives 2.
    auto arguments = [](const std::wstring& text) {
        size_t n = 0;
        for (size_t at = text.find(L"%s"); at != std::wstring::npos; at = text.find(L"%s", at + 2))
            ++n;
        return n;
    };
    for (UINT id : formatted) {
        const size_t english = arguments(StoredText(id, 0x409));
        // A missing English text would count 0 arguments and let translations without any pass, so
        // the reference count itself must be above 0.
        EXPECT_GT(english, 0u) << id;
        for (LANGID language : languages) {
            const std::wstring text = StoredText(id, language);
            EXPECT_FALSE(text.empty()) << id << " in " << std::hex << language;
            EXPECT_EQ(arguments(text), english) << id << " in " << std::hex << language;
        }
    }
    for (UINT id : plain)
        for (LANGID language : languages)
            EXPECT_FALSE(StoredText(id, language).empty()) << id << " in " << std::hex << language;
}

TEST(LibraryResources, IconsOfEveryApplication) {
    for (UINT id : {IDI_APP_TESSALY, IDI_APP_CALDERY, IDI_APP_OCTAVO, IDI_APP_RAVELO, IDI_APP_MIRELLE,
                    IDI_APP_MANAGER}) {
        for (int size : {16, 32}) {
            const fw::CIcon icon(
                static_cast<HICON>(LoadImageA(Library(), MAKEINTRESOURCEA(id), IMAGE_ICON, size, size, 0)));
            ASSERT_TRUE(icon.IsValid()) << id;
            ICONINFO info = {};
            ASSERT_TRUE(GetIconInfo(icon.Get(), &info));
            // GetIconInfo makes new bitmaps that the caller must delete, so both go into wrappers,
            // though only the colour one is measured.
            const fw::CBitmap colourBits(info.hbmColor), maskBits(info.hbmMask);
            BITMAP colour = {};
            GetObjectA(colourBits.Get(), sizeof(colour), &colour);
            EXPECT_EQ(colour.bmWidth, size) << id;
        }
    }
}

TEST(LibraryResources, PictureIsTheAboutBoxSizeWithItsPalette) {
    // Sizes of 0 without LR_DEFAULTSIZE load the picture at its stored size. LR_CREATEDIBSECTION
    // keeps its own colour depth and palette instead of converting it to the display's format.
    const fw::CBitmap picture(static_cast<HBITMAP>(
        LoadImageA(Library(), MAKEINTRESOURCEA(IDB_ABOUT_PICTURE), IMAGE_BITMAP, 0, 0, LR_CREATEDIBSECTION)));
    ASSERT_TRUE(picture.IsValid());
    DIBSECTION dib = {};
    // GetObjectA fills a whole DIBSECTION only for a DIB section; for an ordinary bitmap it
    // returns the smaller size of a BITMAP.
    ASSERT_EQ(GetObjectA(picture.Get(), sizeof(dib), &dib), int(sizeof(dib)));
    EXPECT_EQ(dib.dsBm.bmWidth, 390);
    EXPECT_EQ(dib.dsBm.bmHeight, 255);
    EXPECT_EQ(dib.dsBmih.biBitCount, 8);
    const fw::CMemoryDC memory(CreateCompatibleDC(nullptr));
    // The colour table can be read only through a DC that has the bitmap selected. Being declared
    // last of the three, the selection is also the first to be undone.
    const fw::CSelectedObject selected(memory.Get(), picture.Get());
    RGBQUAD colours[256];
    // 8 bits per pixel allow 2^8 = 256 palette entries, and all of them must be there.
    EXPECT_EQ(GetDIBColorTable(memory.Get(), 0, 256, colours), 256u);
}

TEST(LibraryResources, AnimationPlaysInTheAnimationControl) {
    INITCOMMONCONTROLSEX controls = {sizeof(controls), ICC_ANIMATE_CLASS};
    // This registers the animation window class, without which CreateWindowExA fails.
    ASSERT_TRUE(InitCommonControlsEx(&controls));
    HWND animation = CreateWindowExA(0, ANIMATE_CLASSA, "", WS_POPUP, 0, 0, 48, 32, nullptr, nullptr,
                                     GetModuleHandleA(nullptr), nullptr);
    ASSERT_NE(animation, nullptr);
    // The WPARAM names the module that holds the animation, since the window itself was created
    // with the test program's instance.
    EXPECT_TRUE(SendMessageA(animation, ACM_OPENA, reinterpret_cast<WPARAM>(Library()),
                             reinterpret_cast<LPARAM>(MAKEINTRESOURCEA(IDR_CONFLICT_ANIMATION))));
    // Plays from frame 0 to the last (-1) and repeats without end (-1), so it has to be stopped
    // explicitly.
    EXPECT_TRUE(Animate_Play(animation, 0, -1, -1));
    EXPECT_TRUE(Animate_Stop(animation));
    DestroyWindow(animation);
}

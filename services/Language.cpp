// Interface language, texts, menus and fonts from the program's resources.
#include "Lumora.h"

#include <cstdarg>
#include <cstdio>
#include <cstring>
#include <vector>

#include <fw/Handles.h>

#include "Resources.h"
#include "core/LanguageTable.h"

namespace {

// Chosen once at start-up, before other threads run.
LANGID g_language = LANG_ID_ENGLISH_US;
HMODULE g_resourceModule = nullptr;

// The wide text of string `id` in one language: string blocks hold 16 counted strings,
// block number id / 16 + 1. Empty when the block or the string is missing.
std::wstring FindString(HMODULE module, UINT id, LANGID language) {
    // String 37 is in block 37 / 16 + 1 = 3, at index 37 % 16 = 5, so the loop below steps over
    // five strings to reach it.
    HRSRC info = FindResourceExA(module, reinterpret_cast<LPCSTR>(RT_STRING), MAKEINTRESOURCEA(id / 16 + 1), language);
    if (!info)
        return {};
    HGLOBAL loaded = LoadResource(module, info);
    const auto* data = static_cast<const WCHAR*>(loaded ? LockResource(loaded) : nullptr);
    if (!data)
        return {};
    // The strings have no terminators, so the resource's size is the only bound on the walk.
    const WCHAR* end = data + SizeofResource(module, info) / sizeof(WCHAR);
    for (UINT index = 0; data < end; ++index) {
        const WCHAR length = *data++;
        // A count that runs past the end of the block counts as a missing string.
        if (length > end - data)
            return {};
        if (index == id % 16)
            return std::wstring(data, length);
        data += length;
    }
    return {};
}

} // namespace

namespace lumora {

HMODULE ResourceModule() { return g_resourceModule; }

// Finds the module that contains this function's own address, which works whether the library is a
// DLL or linked into the program. The reference count is left alone, so callers must not free the
// handle.
HMODULE LibraryModule() {
    HMODULE self = nullptr;
    GetModuleHandleExA(GET_MODULE_HANDLE_EX_FLAG_FROM_ADDRESS | GET_MODULE_HANDLE_EX_FLAG_UNCHANGED_REFCOUNT,
                       reinterpret_cast<LPCSTR>(&LibraryModule), &self);
    return self;
}

// Returns the text in the ANSI code page, cut to kMaxTextLength bytes. It tries the interface
// language first, then US English; a text missing in both gives an empty string, not an error.
std::string LoadText(HMODULE module, UINT id) {
    std::wstring wide = FindString(module, id, g_language);
    if (wide.empty() && g_language != LANG_ID_ENGLISH_US)
        wide = FindString(module, id, LANG_ID_ENGLISH_US);
    if (wide.empty())
        return {};
    const int wideLength = static_cast<int>(wide.size());
    const DWORD flags = WC_COMPOSITECHECK | WC_DEFAULTCHAR;
    // The first call only measures. The length is passed explicitly, so the result counts no
    // terminator and the string is sized exactly.
    const int needed = WideCharToMultiByte(CP_ACP, flags, wide.data(), wideLength, nullptr, 0, nullptr, nullptr);
    if (needed <= 0)
        return {};
    std::string text(static_cast<size_t>(needed), '\0');
    WideCharToMultiByte(CP_ACP, flags, wide.data(), wideLength, text.data(), needed, nullptr, nullptr);
    if (text.size() > kMaxTextLength)
        text.resize(kMaxTextLength);
    return text;
}

HRSRC FindLocalizedResource(HMODULE module, LPCSTR type, LPCSTR name) {
    HRSRC info = FindResourceExA(module, type, name, g_language);
    if (!info && g_language != LANG_ID_ENGLISH_US)
        info = FindResourceExA(module, type, name, LANG_ID_ENGLISH_US);
    return info;
}

} // namespace lumora

// Returns the user's own language, which can differ from the interface language chosen from it;
// GetCurrentLangId gives the chosen one.
LUMORA_API LANGID InitAppLanguage(void) {
    const LANGID user = GetUserDefaultLangID();
    InitAppLanguageFrom(user);
    return user;
}

LUMORA_API LANGID InitAppLanguageFrom(LANGID userLanguage) {
    g_language = lumora::SelectInterfaceLanguage(userLanguage);
    return g_language;
}

LUMORA_API LANGID GetCurrentLangId(void) { return g_language; }

LUMORA_API BOOL SetHInstance(HINSTANCE module) {
    g_resourceModule = module;
    return TRUE;
}

// `dest` needs room for kMaxTextLength + 1 bytes, the most LoadText can lead to here. A missing
// text writes just the terminator and still returns TRUE.
LUMORA_API BOOL LoadStringTableW32(char* dest, UINT id) {
    const std::string text = lumora::LoadText(g_resourceModule, id);
    std::memcpy(dest, text.c_str(), text.size() + 1);
    return TRUE;
}

// Uses the loaded text as a printf format, so the arguments must match the placeholders in each
// language's version of the string.
LUMORA_API fw::CString& LoadStringTableMFC(fw::CString& text, UINT id, ...) {
    const std::string format = lumora::LoadText(g_resourceModule, id);
    va_list args;
    va_start(args, id);
    va_list measure;
    // Measuring uses up an argument list, so it works on a copy and leaves `args` for the real
    // formatting.
    va_copy(measure, args);
    const int length = std::vsnprintf(nullptr, 0, format.c_str(), measure);
    va_end(measure);
    std::string result;
    if (length > 0) {
        // The extra byte takes vsnprintf's terminator; the second resize drops it again.
        result.resize(static_cast<size_t>(length) + 1);
        std::vsnprintf(result.data(), result.size(), format.c_str(), args);
        result.resize(static_cast<size_t>(length));
    }
    va_end(args);
    text = std::move(result);
    return text;
}

LUMORA_API BOOL LoadpMenu(fw::CMenu* menu, UINT id) {
    HRSRC info = lumora::FindLocalizedResource(g_resourceModule, reinterpret_cast<LPCSTR>(RT_MENU), MAKEINTRESOURCEA(id));
    HGLOBAL loaded = info ? LoadResource(g_resourceModule, info) : nullptr;
    const void* tmpl = loaded ? LockResource(loaded) : nullptr;
    HMENU built = tmpl ? LoadMenuIndirectA(tmpl) : nullptr;
    // Up to here `menu` is untouched, so a failure leaves the caller's previous menu in place.
    if (!built)
        return FALSE;
    menu->Detach();  // the caller may still use the previous menu (a window's, say)
    menu->Attach(built);
    return TRUE;
}

namespace {

// Copies the first match and returns 0, which ends the enumeration.
int CALLBACK TakeFirstFont(const LOGFONTA* font, const TEXTMETRICA*, DWORD, LPARAM found) {
    *reinterpret_cast<LOGFONTA*>(found) = *font;
    return 0;
}

} // namespace

LUMORA_API BOOL FindFont(fw::CFont* font, const char* face, double divisor) {
    LOGFONTA wanted = {};
    wanted.lfCharSet = DEFAULT_CHARSET;
    lstrcpynA(wanted.lfFaceName, face, LF_FACESIZE);
    LOGFONTA found = {};
    {
        const fw::CClientDC screen(nullptr);
        EnumFontFamiliesExA(screen.Get(), &wanted, TakeFirstFont, reinterpret_cast<LPARAM>(&found), 0);
    }
    // Still zeroed when the callback never ran, meaning that no font matched.
    if (found.lfFaceName[0] == '\0')
        return FALSE;
    // 0 keeps the size found. Otherwise both measures are divided and cut towards zero: a height
    // of 32 with divisor 1.5 becomes 21.
    if (divisor != 0) {
        found.lfHeight = static_cast<LONG>(found.lfHeight / divisor);
        found.lfWidth = static_cast<LONG>(found.lfWidth / divisor);
    }
    HFONT created = CreateFontIndirectA(&found);
    if (!created)
        return FALSE;
    font->Attach(created);
    return TRUE;
}

// Lumora.dll: the shared services of the Quadrel Series programs.
// Registry settings, user-interface language and resource loading.
#pragma once

#include <windows.h>

#include <fw/Objects.h>

#ifdef LUMORA_BUILD
#define LUMORA_API extern "C" __declspec(dllexport)
#else
#define LUMORA_API extern "C" __declspec(dllimport)
#endif

// ---- Registry profile store --------------------------------------------------------
// Values live under HKEY_LOCAL_MACHINE, at <root>\<section>. The root is the explicit
// root when it is given and not empty (null counts as empty), else the process-wide
// settings root. A null or empty section names the root key itself. Key paths longer
// than 2047 characters are refused.

// Replaces the process-wide settings root (set once at start-up, before other threads).
LUMORA_API void SetRegRootLocation(const char* root);

// Reads a string value. size: in, the destination size in bytes; out, the bytes read, or
// 0 when the default was used. Returns 1 when the value was read, 0 when the default
// (or "" for a null default) was copied, cut to fit.
LUMORA_API BOOL GetRegPrivateProfileString(const char* section, const char* name, const char* defaultText,
                                           char* dest, DWORD* size, const char* root);

// Reads a value of exactly 4 bytes, whatever its stored type. Returns 1 when read, else 0
// with the default stored in *value.
LUMORA_API BOOL GetRegPrivateProfileDWORD(const char* section, const char* name, DWORD defaultValue,
                                          DWORD* value, const char* root);

// Reads raw bytes; size as for strings. Returns the number of bytes read, 0 on failure.
LUMORA_API DWORD GetRegPrivateProfileBinaryData(const char* section, const char* name, void* dest,
                                                DWORD* size, const char* root);

// Write a string (with its NUL) or a 32-bit value, creating missing keys along the path
// with the class "MEDIA". Failures are silent: both always return 1.
LUMORA_API BOOL WriteRegPrivateProfileString(const char* section, const char* name, const char* text,
                                             const char* root);
LUMORA_API BOOL WriteRegPrivateProfileDWORD(const char* section, const char* name, DWORD value,
                                            const char* root);

// Fills security attributes around a descriptor built in the caller's storage with the
// given access list. Returns 1, or 0 when the descriptor could not be initialised, given
// its access list or validated.
LUMORA_API BOOL SetMySecurityAttributes(SECURITY_ATTRIBUTES* attributes, BOOL inherit,
                                        SECURITY_DESCRIPTOR* descriptor, BOOL aclPresent, PACL acl,
                                        BOOL aclDefaulted);

// ---- Language and resource loading -------------------------------------------------
// The six interface languages. Texts and menus come from the resource module in the
// current language, falling back to US English.
enum : LANGID {
    LANG_ID_ENGLISH_US = 0x409,
    LANG_ID_GERMAN = 0x407,
    LANG_ID_SPANISH = 0x40A,
    LANG_ID_FRENCH = 0x40C,
    LANG_ID_ITALIAN = 0x410,
    LANG_ID_DUTCH = 0x413,
};

// Chooses the current language from the user's default language identifier and
// returns that identifier.
LUMORA_API LANGID InitAppLanguage(void);

// The same choice from a given user language identifier; for tests and tools that must
// act as another user would. Returns the chosen interface language.
LUMORA_API LANGID InitAppLanguageFrom(LANGID userLanguage);

LUMORA_API LANGID GetCurrentLangId(void);

// Sets the module whose resources hold the texts and menus. Returns 1.
LUMORA_API BOOL SetHInstance(HINSTANCE module);

// Loads text `id` into a 2048-byte buffer in the ANSI code page, cut at 2047 characters;
// "" when neither language has it. Returns 1.
LUMORA_API BOOL LoadStringTableW32(char* dest, UINT id);

// Loads text `id` and formats it printf-style with the arguments that follow; the text is
// "" when missing. Returns `text`.
LUMORA_API fw::CString& LoadStringTableMFC(fw::CString& text, UINT id, ...);

// Loads menu `id` and attaches it to `menu` (its previous menu is destroyed). Returns 1,
// or 0 when the menu exists in neither language.
LUMORA_API BOOL LoadpMenu(fw::CMenu* menu, UINT id);

// Creates the first installed font of the face, its width and height divided by
// `divisor` unless that is 0, and attaches it. Returns 1, or 0 when the face is absent.
LUMORA_API BOOL FindFont(fw::CFont* font, const char* face, double divisor);

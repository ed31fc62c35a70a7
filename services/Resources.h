// Resource lookup in the current language with the US English fallback, shared by the
// exports and by the library's own dialogs (which read from the library's module).
#pragma once

#include <windows.h>

#include <string>

namespace lumora {

constexpr size_t kMaxTextLength = 2047;

// The module SetHInstance chose (null means the program's own image).
HMODULE ResourceModule();
// This library's own module, for its own texts and dialogs.
HMODULE LibraryModule();

// Text `id` of `module` in the ANSI code page, cut at kMaxTextLength; "" when missing.
std::string LoadText(HMODULE module, UINT id);
// A resource of `type` in the current language, else US English; null when absent.
HRSRC FindLocalizedResource(HMODULE module, LPCSTR type, LPCSTR name);

} // namespace lumora

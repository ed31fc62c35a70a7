// The console's texts from its string tables in the current language, printf-style
// formatted; the shared message box under the console's application number; settings
// through the registry profile store, read anew at every use.
#pragma once

#include <windows.h>

#include <string>

#include "Lumora.h"
#include "core/Settings.h"

namespace ravelo {

constexpr UINT kApplicationId = 8;

// Text `id` in the current language ("" when missing).
std::string Text(UINT id);
// Text `id` formatted with the arguments (C strings and numbers, as printf takes them).
template <typename... Args>
std::string TextFormat(UINT id, Args... args) {
    fw::CString text;
    LoadStringTableMFC(text, id, args...);
    return text.str();
}

// The shared message box; style 0 OK, 3 Yes/No/Cancel, 4 Yes/No. Returns the button.
int ShowMessage(const std::string& text, UINT style = MB_OK);

std::string ReadSetting(const SSetting& setting);
void WriteSetting(const SSetting& setting, const std::string& value);
// A reader over the console's settings for the portable rules.
SettingReader RegistryReader();

} // namespace ravelo

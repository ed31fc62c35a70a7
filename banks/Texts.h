// Texts from the program's string tables, settings through the registry profile store,
// and the shared message box under the bank manager's identifier.
#pragma once

#include <windows.h>

#include <commctrl.h>
#include <shellapi.h>

#include <initializer_list>
#include <string>
#include <vector>

#include "core/Settings.h"

namespace tessaly {

constexpr UINT kApplicationId = 1;

// Text `id` in the current language ("" when missing).
std::string Text(UINT id);
// Text `id` formatted printf-style with one string argument.
std::string TextWith(UINT id, const std::string& argument);

// The shared message box; style 0 OK, 4 Yes/No. Returns the button pressed.
int ShowMessage(const std::string& text, UINT style = MB_OK);

// Reads one value of the settings (256-byte buffer), or under an explicit root.
std::string ReadSetting(const char* section, const char* name, const char* defaultValue, const char* root = nullptr);
void WriteSetting(const char* section, const char* name, const std::string& value);
// A reader over the program's settings for the portable rules.
SettingReader RegistryReader();

// Menu resource `id` of the program in the current language, else in US English; null
// when there is neither. The caller owns the menu.
HMENU LoadProgramMenu(UINT id);

// Gives each control of `window` its text from the string table.
struct SControlText {
    int control;
    UINT text;
};
void SetControlTexts(HWND window, std::initializer_list<SControlText> texts);

// A 16 x 16 masked image list of the program's icons, in this order.
HIMAGELIST LoadIconList(std::initializer_list<UINT> icons);

// The paths of a shell drop, in order; the drop is finished.
std::vector<std::string> DroppedPaths(HDROP drop);

// The card's default bank file: "Sound" under the media resources key.
std::string DefaultBankFile();

} // namespace tessaly

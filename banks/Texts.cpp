/*
 * Wraps Win32 and the shared toolkit calls that fetch texts, settings, menus, icons and dropped
 * paths, returning strings and handles. Settings pass through ReadSetting and WriteSetting.
 * RegistryReader wraps the former as a callable, which DefaultBankFile uses to find the key it
 * reads from.
 */
#include "Texts.h"

#include <commctrl.h>

#include <fw/MenuStrip.h>

#include "Lumora.h"
#include "core/BankSlots.h"

namespace tessaly {

std::string Text(UINT id) {
    // Zeroed first, so a lookup that writes nothing yields an empty string.
    char text[2048] = {};
    LoadStringTableW32(text, id);
    return text;
}

std::string TextWith(UINT id, const std::string& argument) {
    const std::string format = Text(id);
    return Format(format.c_str(), argument.c_str());
}

int ShowMessage(const std::string& text, UINT style) {
    return CustomAfxMessageBox(kApplicationId, fw::CString(text), style, 0);
}

std::string ReadSetting(const char* section, const char* name, const char* defaultValue, const char* root) {
    char value[256] = {};
    DWORD size = sizeof(value);
    GetRegPrivateProfileString(section, name, defaultValue, value, &size, root);
    return value;
}

void WriteSetting(const char* section, const char* name, const std::string& value) {
    WriteRegPrivateProfileString(section, name, value.c_str(), nullptr);
}

SettingReader RegistryReader() {
    return [](const char* section, const char* name, const char* defaultValue) {
        return ReadSetting(section, name, defaultValue);
    };
}

HMENU LoadProgramMenu(UINT id) {
    HMENU menu = fw::LoadMenuInLanguage(GetModuleHandleA(nullptr), id, GetCurrentLangId());
    return menu ? menu : fw::LoadMenuInLanguage(GetModuleHandleA(nullptr), id, LANG_ID_ENGLISH_US);
}

void SetControlTexts(HWND window, std::initializer_list<SControlText> texts) {
    for (const SControlText& text : texts)
        SetDlgItemTextA(window, text.control, Text(text.text).c_str());
}

HIMAGELIST LoadIconList(std::initializer_list<UINT> icons) {
    HIMAGELIST images = ImageList_Create(16, 16, ILC_COLOR32 | ILC_MASK, static_cast<int>(icons.size()), 4);
    for (UINT icon : icons) {
        // LR_SHARED leaves the icon owned by the system, so it is not destroyed here; the image
        // list keeps its own copy.
        HICON loaded = static_cast<HICON>(
            LoadImageA(GetModuleHandleA(nullptr), MAKEINTRESOURCEA(icon), IMAGE_ICON, 16, 16, LR_SHARED));
        if (images && loaded)
            ImageList_AddIcon(images, loaded);
    }
    return images;
}

std::vector<std::string> DroppedPaths(HDROP drop) {
    std::vector<std::string> paths;
    // Index 0xFFFFFFFF asks for the number of files instead of a path.
    const UINT count = DragQueryFileA(drop, 0xFFFFFFFF, nullptr, 0);
    for (UINT i = 0; i < count; ++i) {
        char path[MAX_PATH] = {};
        if (DragQueryFileA(drop, i, path, sizeof(path)))
            paths.push_back(path);
    }
    // Frees the drop's memory, so the caller must not use the handle again.
    DragFinish(drop);
    return paths;
}

std::string DefaultBankFile() {
    // Takes two reads: the path setting completes the root key, then the sound setting is read
    // under that root.
    const std::string root = std::string(kMediaResourcesRoot) + Read(RegistryReader(), setting::kMediaResourcesPath);
    return ReadSetting(nullptr, setting::kSound.name, setting::kSound.defaultValue, root.c_str());
}

} // namespace tessaly

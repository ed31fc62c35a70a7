// The instrument files (".94i") of a folder, as the Bank Compiler page lists them, and
// the preview the page adds to its New and Open dialogs when "Custom 94K Dialog" is
// "Yes": template 131 with list 1118 below the standard controls, refilled with the
// instrument files of each folder the dialog shows.
#pragma once

#include <windows.h>
#include <commdlg.h>

#include <string>
#include <vector>

namespace tessaly {

// The file names matching "*.94i" in `folder` (which ends with its separator), in the
// order the system finds them.
std::vector<std::string> InstrumentFilesIn(const std::string& folder);

// The explorer-style hook of the preview template.
UINT_PTR CALLBACK InstrumentPreviewHook(HWND child, UINT message, WPARAM wParam, LPARAM lParam);

} // namespace tessaly

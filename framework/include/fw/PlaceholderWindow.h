// A main window that shows only its caption, for programs whose windows are not built yet.
#pragma once

#include <windows.h>

namespace fw {

// Shows a top-level window with the caption and runs its message loop until it closes.
int RunPlaceholderWindow(HINSTANCE instance, const char* caption);

} // namespace fw

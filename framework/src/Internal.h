// Bookkeeping shared by the framework's window kinds and its message loop.
#pragma once

#include <windows.h>

namespace fw::detail {

enum class ModelessKind { Dialog, Sheet };

// Modeless dialogs and sheets get their keyboard handling in RunMessageLoop.
void AddModeless(HWND window, ModelessKind kind);
// Called at WM_NCDESTROY of every framework window: drops it from the modeless list
// and ends the application's message loop when it was the main window.
void WindowGone(HWND window);

// The value a dialog procedure returns for a handled message: most messages answer
// through DWLP_MSGRESULT, a few by the procedure's return value itself.
INT_PTR DialogAnswer(HWND dialog, UINT message, LRESULT result);

// Records on a dialog or page window the template it was made from (fw::TemplateOf
// reads it); taken away again at WM_NCDESTROY.
void TagTemplate(HWND window, HINSTANCE module, UINT templateId);
void UntagTemplate(HWND window);

// Reports an exception stopped at a Win32 boundary to the debugger output.
void ReportStoppedException(const char* where) noexcept;

} // namespace fw::detail

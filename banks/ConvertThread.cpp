/*
 * Runs the list conversion on a worker thread and reports to the page. Run hands
 * ConvertListToDescription its hooks for messages, confirmation, progress and stopping, then sends
 * message_ with the result.
 */
#include "ConvertThread.h"

#include "Texts.h"
#include "core/BankSlots.h"
#include "core/ListConverter.h"
#include "tessaly_res.h"

namespace tessaly {

CWinThreadConvert94LTo94K::CWinThreadConvert94LTo94K(std::string listPath, std::string descriptionPath, HWND window,
                                                     UINT message, HWND statusLabel)
    : listPath_(std::move(listPath)), descriptionPath_(std::move(descriptionPath)), window_(window),
      message_(message), statusLabel_(statusLabel) {}

DWORD CWinThreadConvert94LTo94K::Run() {
    // The progress text's doubled percent signs become single ones, as the string table's
    // formatting does.
    std::string progress = Text(IDS_CONVERT_PROGRESS);
    // Turns "%%s" into "%s", which Format can then fill. Searching on from at + 1 skips the sign
    // that was kept, so "%%%%" ends as "%%".
    for (size_t at = progress.find("%%"); at != std::string::npos; at = progress.find("%%", at + 1))
        progress.erase(at, 1);
    SConvertHooks hooks;
    hooks.message = [](const std::string& text) { ShowMessage(text); };
    hooks.confirm = [](const std::string& text) { return ShowMessage(text) != IDCANCEL; };
    hooks.progress = [&](const std::string& list, int statements) {
        SetWindowTextA(statusLabel_, Format(progress.c_str(), list.c_str(), statements).c_str());
    };
    hooks.stopRequested = [this] { return StopRequested(); };
    const bool converted = ConvertListToDescription(listPath_, descriptionPath_, hooks);
    if (converted)
        SetWindowTextA(statusLabel_, Text(IDS_CONVERT_DONE).c_str());
    // The send blocks until the page answers, so the page must reply before it waits for this
    // thread. A window already gone is skipped.
    if (IsWindow(window_))
        SendMessageA(window_, message_, converted ? 1 : 0, 0);
    return converted ? 1 : 0;
}

} // namespace tessaly

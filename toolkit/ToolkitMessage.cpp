#include "ToolkitMessage.h"

#include <atomic>

#include "Lumora.h"

namespace brisane {

namespace {

// The toolkit works for the bank manager, whose caption and icon its boxes carry.
constexpr UINT kBankManagerId = 1;

std::atomic<BRISANEMESSAGEPROC> g_routine{nullptr};

} // namespace

void ShowToolkitMessage(const std::string& text) {
    if (BRISANEMESSAGEPROC routine = g_routine.load())
        routine(text.c_str());
    else
        CustomAfxMessageBox(kBankManagerId, fw::CString(text), MB_OK | MB_ICONEXCLAMATION, 0);
}

void SetMessageRoutine(BRISANEMESSAGEPROC routine) { g_routine.store(routine); }

} // namespace brisane

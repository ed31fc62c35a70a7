/*
 * Passes the request of a second start to the instance already running. HandOffRequest takes a
 * named mutex, then repeats one cycle until both parts are delivered or the time runs out: find
 * the panel window, ask it to empty the memory, send it the path. SendPathThroughBlock keeps its
 * named mapping open until the message is answered, because ReadHandOffBlock opens the same
 * mapping by name on the receiving side.
 */
#include "HandOff.h"

#include <fw/Handles.h>
#include <fw/SingleInstance.h>

#include "Messages.h"

namespace tessaly {

namespace {

constexpr DWORD kRetryMilliseconds = 100;
constexpr size_t kLongestPath = 511;

struct SPanelSearch {
    const std::string* caption;
    HWND found;
};

BOOL CALLBACK MatchPanel(HWND window, LPARAM param) {
    auto* search = reinterpret_cast<SPanelSearch*>(param);
    char text[64] = "";
    GetWindowTextA(window, text, sizeof(text));
    // The text buffer holds 63 characters and the NUL, so a caption must be no longer than that to
    // match.
    if (*search->caption == text && !GetWindow(window, GW_OWNER) && GetPropA(window, kMainPanelProperty)) {
        search->found = window;
        return FALSE;
    }
    return TRUE;
}

// Sends a message the window must take within its time; false when it did not.
bool Deliver(HWND window, UINT message, WPARAM wParam, LPARAM lParam) {
    DWORD_PTR answer = 0;
    // Zero means a timeout or a failed send; what the window answered is not looked at.
    return SendMessageTimeoutA(window, message, wParam, lParam, SMTO_NORMAL, kHandOffAnswerMilliseconds, &answer) != 0;
}

} // namespace

HWND FindMainPanel(const std::string& caption) {
    SPanelSearch search = {&caption, nullptr};
    EnumWindows(MatchPanel, reinterpret_cast<LPARAM>(&search));
    return search.found;
}

bool SendPathThroughBlock(HWND window, const std::string& path, int priority) {
    fw::CHandle mapping(
        CreateFileMappingA(INVALID_HANDLE_VALUE, nullptr, PAGE_READWRITE, 0, kHandOffBlockSize, kHandOffBlockName));
    if (!mapping.IsValid())
        return false;
    // Read before MapViewOfFile, which may set another last error.
    const bool existed = GetLastError() == ERROR_ALREADY_EXISTS;
    fw::CMappedView view(MapViewOfFile(mapping.Get(), FILE_MAP_WRITE, 0, 0, kHandOffBlockSize));
    if (!view.IsValid())
        return false;
    char* block = static_cast<char*>(view.Get());
    if (!existed)
        ZeroMemory(block, kHandOffBlockSize);
    const size_t length = path.size() < kHandOffBlockSize - 1 ? path.size() : kHandOffBlockSize - 1;
    CopyMemory(block, path.data(), length);
    block[length] = 0;
    // The receiver copies the path before it answers, so the block may go after this.
    return Deliver(window, UM_LOADBANK, 0, priority);
}

std::string ReadHandOffBlock() {
    fw::CHandle mapping(OpenFileMappingA(FILE_MAP_READ, FALSE, kHandOffBlockName));
    if (!mapping.IsValid())
        return std::string();
    fw::CMappedView view(MapViewOfFile(mapping.Get(), FILE_MAP_READ, 0, 0, kHandOffBlockSize));
    if (!view.IsValid())
        return std::string();
    const char* text = static_cast<const char*>(view.Get());
    size_t length = 0;
    while (length < kLongestPath && text[length])
        ++length;
    return std::string(text, length);
}

bool HandOffRequest(const std::string& caption, const SStartupRequest& request, DWORD wait) {
    const DWORD start = GetTickCount();
    // Unsigned subtraction stays right when the tick count wraps: from 0xFFFFFFF0 to 0x10 gives
    // 32.
    const auto waited = [&] { return GetTickCount() - start; };
    fw::CSingleInstance turn;
    if (!turn.Create(kHandOffLockName))
        return false;
    const DWORD taken = WaitForSingleObject(turn.GetHandle(), wait);
    // An abandoned mutex is owned by this thread too; its last owner ended without releasing it.
    if (taken != WAIT_OBJECT_0 && taken != WAIT_ABANDONED)
        return false;
    struct SRelease {
        HANDLE lock;
        ~SRelease() { ReleaseMutex(lock); }
    } release{turn.GetHandle()};

    // Emptying first: the other way round would unload the bank just handed over.
    bool emptied = !request.emptyMemory;
    // A part that was not asked for counts as done. Both flags outlive a round, so a retry does
    // not repeat a part already delivered.
    bool loaded = request.bankPath.empty();
    for (;;) {
        if (const HWND panel = FindMainPanel(caption)) {
            ShowWindow(panel, SW_RESTORE);
            emptied = emptied || Deliver(panel, UM_EMPTYMEMORY, 0, 0);
            loaded = loaded || (emptied && SendPathThroughBlock(panel, request.bankPath, request.priority));
            if (emptied && loaded)
                return true;
        }
        // The wait for the mutex counts here, but the panel is tried at least once.
        if (waited() >= wait)
            return false;
        Sleep(kRetryMilliseconds);
    }
}

} // namespace tessaly

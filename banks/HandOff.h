// The hand-off between two starts of the bank manager. A second start gives its request
// (empty the card's memory, load a bank with a priority) to the running instance's main
// window: the path through the shared block "dllmemfilemap", the rest by window
// messages. Second starts take turns through a named lock, so the block holds one path
// at a time; the running instance takes each request at once (its sender may go) and
// carries the requests out one at a time, in the order they came.
#pragma once

#include <windows.h>

#include <deque>
#include <string>

#include "core/CommandLine.h"

namespace tessaly {

// How long a second start waits, in all, for its turn and for the running instance's
// main window to appear and to take its request.
constexpr DWORD kHandOffWaitMilliseconds = 10000;
// How long the main window may take to answer one message before it is tried again.
constexpr DWORD kHandOffAnswerMilliseconds = 2000;
// The lock second starts take turns through, and the mark of the main window.
constexpr const char* kHandOffLockName = "Tessaly hand-off";
constexpr const char* kMainPanelProperty = "Tessaly main panel";

// The running instance's main panel: the unowned window with this caption and the main
// panel's mark (a loading dialog or a box with the same caption is not it); null when
// there is none.
HWND FindMainPanel(const std::string& caption);

// Gives `request` to the running instance whose main panel has `caption`, waiting up
// to `wait` milliseconds for the panel and trying again while it is not there or does
// not answer. Emptying is asked before the load. False when it could not be handed over.
bool HandOffRequest(const std::string& caption, const SStartupRequest& request,
                    DWORD wait = kHandOffWaitMilliseconds);

// Copies a path with its NUL into the named 4096-byte shared block (created zero-filled,
// or opened as it is) and sends UM_LOADBANK with the priority to `window`; false when
// the block failed or the window did not take the message.
bool SendPathThroughBlock(HWND window, const std::string& path, int priority);

// The path a second start left in the shared block (at most 511 characters); "" when
// there is no block.
std::string ReadHandOffBlock();

// One request taken from another start.
struct SHandOffRequest {
    bool emptyMemory = false;  // else load `path`
    std::string path;
    int priority = -1;
};

// The running instance's side: requests kept in the order they came and carried out
// one at a time.
class CHandOffQueue {
public:
    void Add(SHandOffRequest request) { pending_.push_back(std::move(request)); }
    bool Empty() const { return pending_.empty(); }

    // Carries out the queued requests in order with `carry`. A call made while one
    // runs (from a message loop inside `carry`) returns at once: the running call
    // carries out what was added meanwhile too.
    template <typename Carry>
    void Drain(Carry&& carry) {
        if (draining_)
            return;
        draining_ = true;
        struct SDone {
            bool& flag;
            ~SDone() { flag = false; }
        } done{draining_};
        while (!pending_.empty()) {
            const SHandOffRequest request = std::move(pending_.front());
            pending_.pop_front();
            carry(request);
        }
    }

private:
    std::deque<SHandOffRequest> pending_;
    bool draining_ = false;
};

} // namespace tessaly

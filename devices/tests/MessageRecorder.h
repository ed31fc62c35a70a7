// What the device view's tests listen with: a message-only window that keeps, in order,
// the messages of the kinds it was made for.
#pragma once

#include <windows.h>

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <vector>

namespace devices_test {

// Collects window messages so that a test can check which came and with what parameters. Posted
// messages reach the list only when the creating thread dispatches them, which WaitFor does while
// it waits; the other methods just look at what has been recorded. The window finds its recorder
// through a pointer kept in its user data.
class CMessageRecorder {
public:
    struct SMessage {
        UINT message;
        WPARAM wParam;
        LPARAM lParam;
    };

    explicit CMessageRecorder(std::vector<UINT> kinds) : kinds_(std::move(kinds)) {
        WNDCLASSA type{};
        type.lpfnWndProc = Procedure;
        type.lpszClassName = "QuadrelDeviceTestRecorder";
        // Fails for a second recorder in the process because the class already exists; the window
        // is then made from the class registered first.
        RegisterClassA(&type);
        window_ = CreateWindowA(type.lpszClassName, "", 0, 0, 0, 0, 0, HWND_MESSAGE, nullptr, nullptr, nullptr);
        SetWindowLongPtrA(window_, GWLP_USERDATA, reinterpret_cast<LONG_PTR>(this));
    }
    ~CMessageRecorder() { DestroyWindow(window_); }
    // A copy would destroy the same window twice, and the window's stored pointer would still name
    // the first object.
    CMessageRecorder(const CMessageRecorder&) = delete;
    CMessageRecorder& operator=(const CMessageRecorder&) = delete;

    uintptr_t Window() const { return reinterpret_cast<uintptr_t>(window_); }
    const std::vector<SMessage>& Messages() const { return messages_; }
    size_t Count(UINT kind) const {
        return static_cast<size_t>(
            std::count_if(messages_.begin(), messages_.end(), [kind](const SMessage& m) { return m.message == kind; }));
    }
    // Handles this thread's messages until `count` messages of `kind` have come, or two
    // seconds passed.
    bool WaitFor(UINT kind, size_t count = 1) {
        // Up to 200 rounds of 10 ms. Messages recorded earlier count too: with enough of them
        // already there, it returns without handling any.
        for (int i = 0; i < 200 && Count(kind) < count; ++i) {
            MSG m;
            // The null window takes messages for all windows of the thread, so other recorders on
            // it are served as well.
            while (PeekMessageA(&m, nullptr, 0, 0, PM_REMOVE))
                DispatchMessageA(&m);
            Sleep(10);
        }
        return Count(kind) >= count;
    }

private:
    static LRESULT CALLBACK Procedure(HWND window, UINT message, WPARAM wParam, LPARAM lParam) {
        auto* self = reinterpret_cast<CMessageRecorder*>(GetWindowLongPtrA(window, GWLP_USERDATA));
        // The pointer is still null for messages sent during CreateWindowA, so those get the
        // default handling.
        if (self && std::find(self->kinds_.begin(), self->kinds_.end(), message) != self->kinds_.end()) {
            self->messages_.push_back({message, wParam, lParam});
            return 0;
        }
        return DefWindowProcA(window, message, wParam, lParam);
    }

    std::vector<UINT> kinds_;
    HWND window_ = nullptr;
    std::vector<SMessage> messages_;
};

} // namespace devices_test

// Base of every window whose procedure the framework runs (plain windows, dialogs,
// property pages and sheets): typed handlers and a fallback for all other messages.
// Each window kind has its own procedure trampoline that finds the object, calls
// Dispatch and turns "not handled" into that kind's default processing. No C++
// exception leaves a trampoline: a handler that throws counts as "not handled".
#pragma once

#include <windows.h>

#include <fw/Window.h>

namespace fw {

class CMessageWindow : public CWindow {
public:
    CMessageWindow() = default;
    virtual ~CMessageWindow() = default;
    CMessageWindow(const CMessageWindow&) = delete;
    CMessageWindow& operator=(const CMessageWindow&) = delete;

protected:
    // Dialogs, pages and sheets, once their controls exist. TRUE lets the system set the focus.
    virtual BOOL OnInitDialog() { return TRUE; }
    // WM_COMMAND: control or menu id, notification code, control window (null for menus).
    virtual bool OnCommand(UINT id, UINT code, HWND control);
    // WM_NOTIFY from a child control; check header->hwndFrom before acting (IsFrom).
    virtual bool OnNotify(UINT id, NMHDR* header, LRESULT& result);
    virtual void OnTimer(UINT_PTR id);
    // WM_DESTROY; the default processing of the window kind still follows.
    virtual void OnDestroy();
    // Every other message, WM_USER-based ones included. Returns true when handled, with
    // the answer in result; false gives the window kind's default processing.
    virtual bool WindowProc(UINT message, WPARAM wParam, LPARAM lParam, LRESULT& result);

    // Whether a notification comes from this window's child control `id`.
    bool IsFrom(const NMHDR* header, int id) const;

    // Calls the handler for one message; catches every exception. True when handled.
    bool Dispatch(UINT message, WPARAM wParam, LPARAM lParam, LRESULT& result) noexcept;
    // The window is gone (WM_NCDESTROY): forget the handle.
    void Detach();

    // The dialog procedure of dialogs and pages: `created` is the object named by
    // WM_INITDIALOG (null for other messages); it is kept in DWLP_USER.
    static INT_PTR DialogProcedure(HWND window, UINT message, WPARAM wParam, LPARAM lParam,
                                   CMessageWindow* created) noexcept;

private:
    // A dialog or page message after WM_INITDIALOG; the kind adds its own handling.
    virtual bool DialogMessage(UINT message, WPARAM wParam, LPARAM lParam, LRESULT& result);
};

} // namespace fw

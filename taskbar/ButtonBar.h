// The bar of buttons that pops up from the notification icon: a borderless tool window
// with the product strip along its left edge and one button per configured entry.
#pragma once

#include <windows.h>
#include <shellapi.h>

#include <fw/Dialog.h>
#include <fw/Handles.h>

#include <memory>
#include <vector>

#include "BarButton.h"
#include "Settings.h"
#include "core/BarGeometry.h"

namespace taskbar {

// Notification icon callback; lParam is the mouse message.
constexpr UINT UM_NOTIFYICON = WM_USER + 1;
constexpr UINT kNotifyIconId = 1;
// Where the bar waits while hidden.
constexpr int kHiddenPosition = -5000;

class CButtonBar : public fw::CDialog {
public:
    // The dialog's results.
    static constexpr INT_PTR kClosed = IDOK;
    static constexpr INT_PTR kEmptyList = IDABORT;

    // settings: where the entries and "Program Group" are read; kept by reference.
    explicit CButtonBar(const CRegistrySettings& settings);
    // Takes the notification icon away when the bar goes before its window.
    ~CButtonBar() override;

    // The bar runs owned by a hidden window of its own: an owned tool window gets no
    // taskbar button on any shell.
    bool Create();
    INT_PTR DoModal();

    const std::vector<std::unique_ptr<CBarButton>>& GetButtons() const { return buttons_; }
    const std::vector<fw::CWindow>& GetSeparators() const { return separators_; }

    // Opens the bar at the cursor, by the taskbar's edge, wholly inside the work area,
    // topmost and in front.
    void ShowAtCursor();
    // The same for a point on the screen instead of the cursor.
    void ShowAt(POINT point);
    // Moves the bar out of sight with no size.
    void Hide();

protected:
    BOOL OnInitDialog() override;
    bool OnCommand(UINT id, UINT code, HWND control) override;
    bool WindowProc(UINT message, WPARAM wParam, LPARAM lParam, LRESULT& result) override;
    void OnDestroy() override;

private:
    bool BuildButtons();
    void AddNotifyIcon();
    void RemoveNotifyIcon();
    void OnNotifyIcon(UINT mouseMessage);
    void Close(INT_PTR result);
    // Draws the strip picture stretched over `area`.
    void DrawStrip(HDC dc, const RECT& area) const;

    bool MakeOwner();

    const CRegistrySettings& settings_;
    fw::CUniqueWindow owner_;  // outlives the bar's window, which the destructor ends first
    std::vector<std::unique_ptr<CBarButton>> buttons_;
    std::vector<fw::CWindow> separators_;
    fw::CBitmap strip_;
    fw::CIcon notifyIcon_;
    bool iconAdded_ = false;
    int width_ = 0;
    int height_ = 0;
};

} // namespace taskbar

// The menu bar of a property page: one flat button per top-level popup of a menu, drawn
// in place of a static placeholder. A button drops its popup below itself and posts the
// chosen command (0 when none) to the page as a menu command.
#pragma once

#include <windows.h>

#include <memory>
#include <string>
#include <vector>

#include <fw/CustomWindow.h>
#include <fw/Objects.h>

namespace tessaly {

class CPageMenuBar;

class CMenuButton : public fw::CCustomWindow {
public:
    CMenuButton(CPageMenuBar& bar, int position, bool selector, int limit);
    bool Create(HWND page, int x, int y, UINT id);
    int Width() const { return width_; }
    int Height() const { return height_; }
    int Position() const { return position_; }
    std::string Caption() const;
    // 0 flat, 1 raised, 2 pressed.
    int State() const { return state_; }

protected:
    bool WindowProc(UINT message, WPARAM wParam, LPARAM lParam, LRESULT& result) override;

private:
    void Measure(HWND page);
    void Paint(HDC dc) const;
    void SetState(int state);
    void OnMouseMove(POINT point);
    void OnPress();

    CPageMenuBar& bar_;
    int position_;
    bool selector_;
    int limit_;
    int width_ = 0;
    int height_ = 0;
    HFONT font_ = nullptr;  // the page's font, measured and drawn with
    int state_ = 0;
};

class CPageMenuBar {
public:
    static constexpr int kGap = 2;

    // The menu resource in exactly this language; false leaves the bar empty.
    bool LoadMenu(HINSTANCE module, UINT id, LANGID language);
    // A menu the page built (the bar owns it from now on).
    void TakeMenu(HMENU menu);
    HMENU GetMenu() const { return menu_.GetSafeHmenu(); }

    // Before CreateButtons: a selector button shows its checked item as its caption; a
    // character limit n cuts longer captions to n - 1 characters and "...".
    void SetButtonOptions(int position, bool selector, int limit);
    // Replaces the placeholder control `placeholderId` of `page` with the buttons.
    bool CreateButtons(HWND page, int placeholderId);

    // Shows item `item` of a selector button's popup as its caption.
    bool SelectItem(int position, int item);
    // The checked item of a button's popup, -1 when none.
    int CheckedItem(int position) const;

    int ButtonCount() const { return static_cast<int>(buttons_.size()); }
    CMenuButton* Button(int position) const;
    HWND Page() const { return page_; }
    CMenuButton* OpenButton() const { return open_; }
    void SetOpenButton(CMenuButton* button) { open_ = button; }

private:
    fw::CMenu menu_;
    struct SOptions {
        bool selector = false;
        int limit = 0;
    };
    std::vector<SOptions> options_;
    std::vector<std::unique_ptr<CMenuButton>> buttons_;
    HWND page_ = nullptr;
    CMenuButton* open_ = nullptr;
};

// The menu resource `id` of `module` in exactly this language; null when there is none.
HMENU LoadMenuInLanguage(HINSTANCE module, UINT id, LANGID language);

// Shows `popup` at the cursor; the chosen command goes to `owner` as WM_COMMAND.
void ShowPopupAtCursor(HMENU popup, HWND owner);

// A caption cut to `limit` - 1 characters and "..." when it is longer (limit 0: whole).
std::string LimitCaption(const std::string& text, int limit);

} // namespace tessaly

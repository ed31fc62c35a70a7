// The menu strip of a page or dialog: one flat label per top-level popup of a menu,
// placed over a static placeholder of the template, left to right. Hovering raises a
// label; a click drops its popup below it and posts the chosen command (0 when none)
// to the page as a menu command. A selector label shows an item of its popup as its
// caption. With the raised frame, the placeholder draws a raised edge around the
// labels (white top and left, grey 0x7F7F7F bottom and right) and fits them with a
// margin; without it, it fits them exactly.
#pragma once

#include <windows.h>

#include <memory>
#include <string>
#include <vector>

#include <fw/CustomWindow.h>
#include <fw/Objects.h>

namespace fw {

class CMenuStrip;

class CMenuStripLabel : public CCustomWindow {
public:
    CMenuStripLabel(CMenuStrip& strip, int position, bool selector, int limit);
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

    CMenuStrip& strip_;
    int position_;
    bool selector_;
    int limit_;
    int width_ = 0;
    int height_ = 0;
    HFONT font_ = nullptr;  // the page's font, measured and drawn with
    int state_ = 0;
};

class CMenuStrip {
public:
    static constexpr int kGap = 2;
    static constexpr int kFrameMargin = 2;  // between the raised frame and the labels

    CMenuStrip();
    ~CMenuStrip();
    CMenuStrip(const CMenuStrip&) = delete;
    CMenuStrip& operator=(const CMenuStrip&) = delete;

    // The menu resource in exactly this language; false leaves the strip empty.
    bool LoadMenu(HINSTANCE module, UINT id, LANGID language);
    // A menu the page built or loaded (the strip owns it from now on).
    void TakeMenu(HMENU menu);
    HMENU GetMenu() const { return menu_.GetSafeHmenu(); }

    // Before CreateButtons: a selector label shows its selected item as its caption; a
    // character limit n cuts longer captions to n - 1 characters and "...".
    void SetButtonOptions(int position, bool selector, int limit);
    // Before CreateButtons: draw the raised frame around the labels.
    void SetRaisedFrame(bool raised) { raised_ = raised; }
    // Replaces the placeholder control `placeholderId` of `page` with the labels.
    bool CreateButtons(HWND page, int placeholderId);

    // Shows item `item` of a selector label's popup as its caption.
    bool SelectItem(int position, int item);
    // The checked item of a label's popup, -1 when none.
    int CheckedItem(int position) const;

    int ButtonCount() const { return static_cast<int>(labels_.size()); }
    CMenuStripLabel* Button(int position) const;
    HWND Page() const { return page_; }
    // The placeholder, resized around the labels.
    HWND Frame() const;
    CMenuStripLabel* OpenButton() const { return open_; }
    void SetOpenButton(CMenuStripLabel* label) { open_ = label; }

private:
    class CRaisedFrame;

    CMenu menu_;
    struct SOptions {
        bool selector = false;
        int limit = 0;
    };
    std::vector<SOptions> options_;
    std::vector<std::unique_ptr<CMenuStripLabel>> labels_;
    std::unique_ptr<CRaisedFrame> frame_;
    HWND placeholder_ = nullptr;
    HWND page_ = nullptr;
    CMenuStripLabel* open_ = nullptr;
    bool raised_ = false;
};

// The menu resource `id` of `module` in exactly this language; null when there is none.
// The caller owns the menu.
HMENU LoadMenuInLanguage(HINSTANCE module, UINT id, LANGID language);

// Shows `popup` at the cursor; the chosen command goes to `owner` as WM_COMMAND.
void ShowPopupAtCursor(HMENU popup, HWND owner);

// A caption cut to `limit` - 1 characters and "..." when it is longer (limit 0: whole).
std::string LimitCaption(const std::string& text, int limit);

} // namespace fw

// The on-screen keyboard "VitualPiano": 128 keys, 13 white keys shown at a time, each
// as wide as the control's width divided by 13. Pressing a key sends UM_PLAYEVENT with a
// note on (lParam 1) to the owner, moving to another key while pressed a note off
// (lParam 0) for the old key and a note on for the new one, releasing a note off. An
// answer with any of the bits 0x43 or 0x30 ends the press. Dragging near an edge
// scrolls one white key; the attached scroll bar follows and moves the keyboard.
#pragma once

#include <windows.h>

#include <fw/CustomWindow.h>

#include "MxMidi32.h"
#include "core/MidiPanel.h"

namespace tessaly {

class CVirtualPiano : public fw::CCustomWindow {
public:
    // Creates the keyboard over control `frameId` of `owner`, with the scroll bar `scrollId`.
    bool Create(HWND owner, int frameId, int scrollId);
    int FirstWhite() const { return view_.firstWhite; }
    int HeldNote() const { return held_; }
    int KeyWidth() const { return view_.keyWidth; }
    // Whether a press confines the cursor now.
    bool HoldsCursor() const { return clipped_; }
    // Marks a note as held (an incoming note), -1 for none.
    void MarkNote(int note);
    // The scroll bar moved to `position`.
    void OnScroll(int position);
    // Paints the keys into `dc` over the client area.
    void Paint(HDC dc) const;

protected:
    bool WindowProc(UINT message, WPARAM wParam, LPARAM lParam, LRESULT& result) override;

private:
    // Sends one event to the owner; false when the answer ends the press.
    bool Play(int note, bool on);
    void Press(POINT point);
    void Drag(POINT point);
    void Release();
    void Scroll(int firstWhite);

    SKeyboardView view_;
    HWND owner_ = nullptr;
    HWND scrollBar_ = nullptr;
    int held_ = -1;
    bool pressed_ = false;
    bool clipped_ = false;
};

} // namespace tessaly

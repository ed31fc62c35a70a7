// The bus dialog (dialog 207, "Chorus / Reverb BUS"), docked to the right of the main
// sheet while the Effects page wants it: the type and the eight knobs of the reverb and
// chorus buses, and the "Presets" menu strip (menu 204). Every change is stored in the
// current preset and sends the whole bus group.
#pragma once

#include <windows.h>

#include <fw/Dialog.h>
#include <fw/MenuStrip.h>

#include "Console.h"
#include "Knob.h"
#include "PanelWindow.h"

namespace ravelo {

class CBusDialog : public fw::CDialog {
public:
    // The knobs in the order of their dots (1050 to 1057).
    enum { kReverbLevel, kReverbTime, kReverbFeedback, kChorusRate, kChorusDelay, kChorusFeedback, kChorusLevel,
           kChorusDepth, kKnobs };

    explicit CBusDialog(CConsole& console);

    // Places the knobs and the types from the current preset and sends the bus group.
    void Refresh();
    const CKnob& Knob(int knob) const { return knobs_[knob]; }
    fw::CMenuStrip& MenuStrip() { return menu_; }

protected:
    BOOL OnInitDialog() override;
    bool OnCommand(UINT id, UINT code, HWND control) override;
    bool WindowProc(UINT message, WPARAM wParam, LPARAM lParam, LRESULT& result) override;
    void OnOK() override {}
    void OnCancel() override {}

private:
    void OnMouse(POINT point, bool press);
    void StoreTypes();
    void Modified() { console_.MarkModified(EPanel::Bus); }

    CConsole& console_;
    fw::CMenuStrip menu_;
    CKnob knobs_[kKnobs];
    CGreyBackground background_;
    CKnobDrag drag_;
};

} // namespace ravelo

// The "Equaliser" page (dialog 130): four band boxes, each with one handle dragged with
// the mouse (across: the band's frequency, down: its gain), for the left channel, the
// right one or both locked; every change is stored in the current preset and sent.
#pragma once

#include <windows.h>

#include <fw/Handles.h>
#include <fw/Objects.h>

#include "PanelWindow.h"
#include "PresetPage.h"
#include "core/Equalizer.h"
#include "core/EffectsPreset.h"

namespace ravelo {

class CEqualizerPanel : public CPresetPage {
public:
    explicit CEqualizerPanel(CConsole& console);

    // A band box in page coordinates (sized to the value scale at initialisation).
    RECT Box(int band) const { return boxes_[band]; }
    // The inner area the handle moves in.
    RECT Inner(int band) const;
    Point Handle(int band) const { return handles_[band]; }

    // Places band `band`'s handle at (x, y) as a mouse press there does, without the
    // cursor clip: stores, shows and sends (the value computation).
    void PlaceHandle(int band, int x, int y);

protected:
    BOOL OnInitDialog() override;
    bool OnSetActive() override;
    bool OnCommand(UINT id, UINT code, HWND control) override;
    bool WindowProc(UINT message, WPARAM wParam, LPARAM lParam, LRESULT& result) override;

private:
    int Mode() const { return console_.Preset().Value(field::kEqMode); }
    void SetMode(int mode) { console_.Preset().Set(field::kEqMode, mode); }
    void Compute(int band);
    void Refresh();
    void ShowModeControls();
    void OnMouse(POINT point, bool press);
    // Paints one band (also the whole page on WM_PAINT).
    void DrawBand(HDC dc, int band) const;
    void Redraw(int band) const;

    RECT boxes_[kBands] = {};
    Point handles_[kBands] = {};
    Point saved_[kBands][2] = {};  // per channel: left, right
    fw::CFont labelFont_;
    CGreyBackground background_;
    int dragging_ = -1;
};

} // namespace ravelo

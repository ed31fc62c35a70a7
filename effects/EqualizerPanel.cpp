#include "EqualizerPanel.h"

#include <cstdio>

#include "Lumora.h"
#include "Texts.h"
#include "core/Controls.h"
#include "ravelo_res.h"

namespace ravelo {

namespace {

const UINT kBandNames[kBands] = {IDS_BAND_BASS, IDS_BAND_LOW_MEDIUM, IDS_BAND_HI_MEDIUM, IDS_BAND_TREBLE};
const COLORREF kBandColours[kBands] = {RGB(255, 0, 0), RGB(0, 255, 0), RGB(0, 0, 255), RGB(255, 0, 255)};
const COLORREF kGuide = RGB(255, 255, 0);

bool Inside(const RECT& r, int x, int y) {
    const POINT p{x, y};
    return PtInRect(&r, p) != FALSE;
}

} // namespace

CEqualizerPanel::CEqualizerPanel(CConsole& console) : CPresetPage(IDD_EQUALISER, console) {}

RECT CEqualizerPanel::Inner(int band) const {
    RECT r = boxes_[band];
    r.left += kEqInnerLeft;
    r.top += kEqInnerTop;
    r.right -= kEqInnerRight;
    r.bottom -= kEqInnerBottom;
    return r;
}

BOOL CEqualizerPanel::OnInitDialog() {
    const bool font = FindFont(&labelFont_, ReadSetting(setting::kFontName).c_str(), FontDivider(RegistryReader())) != 0;
    for (int b = 0; b < kBands; ++b) {
        SetDlgItemText(IDC_LABEL_BAND_0 + b, Text(kBandNames[b]).c_str());
        if (font)
            SendDlgItemMessage(IDC_LABEL_BAND_0 + b, WM_SETFONT, reinterpret_cast<WPARAM>(labelFont_.GetSafeHandle()), TRUE);
        // The boxes take the value scale's size, so that the whole range can be reached.
        const HWND frame = GetDlgItem(IDC_FRAME_BAND_0 + b).GetSafeHwnd();
        RECT r;
        ::GetWindowRect(frame, &r);
        MapWindowPoints(nullptr, hwnd_, reinterpret_cast<POINT*>(&r), 2);
        ::MoveWindow(frame, r.left, r.top, kEqBoxWidth, kEqBoxHeight, FALSE);
        boxes_[b] = {r.left, r.top, r.left + kEqBoxWidth, r.top + kEqBoxHeight};
        const RECT inner = Inner(b);
        handles_[b] = {(inner.left + inner.right) / 2, (inner.top + inner.bottom) / 2};
        saved_[b][0] = saved_[b][1] = handles_[b];
    }
    SetDlgItemText(IDC_RADIO_LEFT, Text(IDS_EQ_LEFT).c_str());
    SetDlgItemText(IDC_RADIO_RIGHT, Text(IDS_EQ_RIGHT).c_str());
    SetDlgItemText(IDC_CHECK_LOCK, Text(IDS_EQ_LOCK).c_str());
    ShowModeControls();
    return TRUE;
}

bool CEqualizerPanel::OnSetActive() {
    Refresh();
    return CPresetPage::OnSetActive();
}

void CEqualizerPanel::ShowModeControls() {
    const int mode = Mode();
    CheckDlgButton(IDC_CHECK_LOCK, mode == kEqModeLocked ? BST_CHECKED : BST_UNCHECKED);
    CheckDlgButton(IDC_RADIO_LEFT, mode == kEqModeLeft ? BST_CHECKED : BST_UNCHECKED);
    CheckDlgButton(IDC_RADIO_RIGHT, mode == kEqModeRight ? BST_CHECKED : BST_UNCHECKED);
    GetDlgItem(IDC_RADIO_LEFT).EnableWindow(mode != kEqModeLocked);
    GetDlgItem(IDC_RADIO_RIGHT).EnableWindow(mode != kEqModeLocked);
}

void CEqualizerPanel::Compute(int band) {
    const RECT box = boxes_[band];
    const EqualizerValue value = ValueAt(band, handles_[band].x, handles_[band].y, box.left, box.top);
    char gain[64], frequency[64];
    snprintf(gain, sizeof(gain), Text(IDS_EQ_GAIN).c_str(), value.gain, value.decibels);
    snprintf(frequency, sizeof(frequency), Text(IDS_EQ_FREQUENCY_0 + band).c_str(), value.frequency, value.shown);
    SetDlgItemText(IDC_STATIC_GAIN_0 + band, gain);
    SetDlgItemText(IDC_STATIC_FREQUENCY_0 + band, frequency);
    EffectsPreset& preset = console_.Preset();
    const int mode = Mode();
    if (mode == kEqModeLeft || mode == kEqModeLocked) {
        preset.Set(field::EqLeftGain(band), value.gain);
        preset.Set(field::EqLeftFrequency(band), value.frequency);
        saved_[band][0] = handles_[band];
    }
    if (mode == kEqModeRight || mode == kEqModeLocked) {
        preset.Set(field::EqRightGain(band), value.gain);
        preset.Set(field::EqRightFrequency(band), value.frequency);
        saved_[band][1] = handles_[band];
    }
    console_.Send(EqualizerBandControls(preset, band));
}

void CEqualizerPanel::PlaceHandle(int band, int x, int y) {
    handles_[band] = {x, y};
    Compute(band);
    Redraw(band);
}

void CEqualizerPanel::Refresh() {
    const int mode = Mode();
    // Both channels, the one of the current mode last, so its values stay shown.
    const int order[2] = {mode == kEqModeLeft ? 1 : 0, mode == kEqModeLeft ? 0 : 1};
    for (int b = 0; b < kBands; ++b) {
        for (int channel : order) {
            const EffectsPreset& preset = console_.Preset();
            const int gain = preset.Raw(channel ? field::EqRightGain(b) : field::EqLeftGain(b));
            const int frequency = preset.Raw(channel ? field::EqRightFrequency(b) : field::EqLeftFrequency(b));
            const Point at = HandleFor(b, gain, frequency, boxes_[b].left, boxes_[b].top);
            if (!Inside(Inner(b), at.x, at.y))
                continue;
            SetMode(channel ? kEqModeRight : kEqModeLeft);
            handles_[b] = at;
            Compute(b);
        }
        SetMode(mode);
    }
    ShowModeControls();
    InvalidateRect(hwnd_, nullptr, TRUE);
}

bool CEqualizerPanel::OnCommand(UINT id, UINT code, HWND) {
    if (code != BN_CLICKED)
        return false;
    switch (id) {
    case IDC_RADIO_LEFT:
    case IDC_RADIO_RIGHT: {
        const int channel = id == IDC_RADIO_RIGHT ? 1 : 0;
        SetMode(channel ? kEqModeRight : kEqModeLeft);
        for (int b = 0; b < kBands; ++b) {
            handles_[b] = saved_[b][channel];
            Compute(b);
        }
        ShowModeControls();
        InvalidateRect(hwnd_, nullptr, TRUE);
        return true;
    }
    case IDC_CHECK_LOCK:
        if (IsDlgButtonChecked(IDC_CHECK_LOCK) == BST_CHECKED) {
            SetMode(kEqModeLocked);
            for (int b = 0; b < kBands; ++b)
                Compute(b);
        } else {
            SetMode(kEqModeLeft);
        }
        ShowModeControls();
        InvalidateRect(hwnd_, nullptr, TRUE);
        return true;
    default:
        return false;
    }
}

void CEqualizerPanel::OnMouse(POINT point, bool press) {
    for (int b = 0; b < kBands; ++b) {
        const RECT inner = Inner(b);
        if (!PtInRect(&inner, point) || (!press && dragging_ != b))
            continue;
        if (press) {
            dragging_ = b;
            ClipCursorTo(hwnd_, inner);
        }
        console_.MarkModified(EPanel::Equalizer);
        PlaceHandle(b, point.x, point.y);
        return;
    }
}

void CEqualizerPanel::Redraw(int band) const { InvalidateRect(hwnd_, &boxes_[band], FALSE); }

void CEqualizerPanel::DrawBand(HDC dc, int b) const {
    const RECT box = boxes_[b];
    RECT inside = box;
    InflateRect(&inside, -1, -1);
    FrameRect(dc, &box, static_cast<HBRUSH>(GetStockObject(DKGRAY_BRUSH)));
    FillRect(dc, &inside, static_cast<HBRUSH>(GetStockObject(BLACK_BRUSH)));
    const Point h = handles_[b];
    const int middle = (box.top + box.bottom) / 2;
    const fw::CPen white(CreatePen(PS_SOLID, 1, RGB(255, 255, 255)));
    const fw::CPen guide(CreatePen(PS_SOLID, 1, kGuide));
    const fw::CPen colour(CreatePen(PS_SOLID, 1, kBandColours[b]));
    const fw::CSelectedObject hollow(dc, GetStockObject(NULL_BRUSH));
    const auto line = [dc](int x0, int y0, int x1, int y1) {
        MoveToEx(dc, x0, y0, nullptr);
        LineTo(dc, x1, y1);
    };
    {
        const fw::CSelectedObject pen(dc, white.Get());
        if (!pen.Selected() || !hollow.Selected()) {
            ShowMessage(Text(IDS_EQ_GRAPHIC_ERROR));
            return;
        }
        Rectangle(dc, h.x - 5, h.y - 4, h.x + 5, h.y + 4);
    }
    {
        const fw::CSelectedObject pen(dc, guide.Get());
        line(box.left + kEqInnerLeft, box.top + kEqInnerTop, box.left + kEqInnerLeft, box.bottom - kEqInnerBottom);
        line(box.right - kEqInnerRight, box.top + kEqInnerTop, box.right - kEqInnerRight, box.bottom - kEqInnerBottom);
        line(box.left + 4, middle, box.right - 4, middle);
    }
    const fw::CSelectedObject pen(dc, colour.Get());
    line(box.left + kEqInnerLeft, middle, h.x, h.y);
    line(h.x, h.y, box.right - kEqInnerRight, middle);
    line(h.x, h.y, h.x, middle);
}

bool CEqualizerPanel::WindowProc(UINT message, WPARAM wParam, LPARAM lParam, LRESULT& result) {
    result = 0;
    if (DispatchDrag(message, wParam, lParam, [this](POINT point, bool press) { OnMouse(point, press); },
                     [this] {
                         dragging_ = -1;
                         FreeCursor();
                     }))
        return true;
    switch (message) {
    case WM_PAINT: {
        const fw::CPaintDC paint(hwnd_);
        for (int b = 0; b < kBands; ++b)
            DrawBand(paint.Get(), b);
        result = 0;
        return true;
    }
    default:
        return background_.Handle(hwnd_, message, wParam, result);
    }
}

} // namespace ravelo

/*
 * Keeps the eight knobs and two type lists of the buses in step with the console's current preset.
 * User input travels from a control into the preset and out to the card as group 3, and marks the
 * Bus panel modified. Refresh runs the other way: it shows the preset, stores back what the
 * controls then hold, and sends the group. The knob enum indexes every table here, so one order
 * ties fields, texts and control ids together.
 */
#include "BusDialog.h"

#include "Lumora.h"
#include "Messages.h"
#include "Texts.h"
#include "core/Controls.h"
#include "ravelo_res.h"

namespace ravelo {

namespace {

constexpr int kBusTypes = 8;

// Indexed by the knob enum, like kKnobTexts; an entry moved in one table alone would make a knob
// edit one field and show its value in another knob's text.
const PresetField kKnobFields[CBusDialog::kKnobs] = {
    field::kReverbLevel, field::kReverbTime,     field::kReverbFeedback, field::kChorusRate,
    field::kChorusDelay, field::kChorusFeedback, field::kChorusLevel,    field::kChorusDepth};
const int kKnobTexts[CBusDialog::kKnobs] = {IDC_STATIC_REVERB_LEVEL, IDC_STATIC_REVERB_TIME,
                                            IDC_STATIC_REVERB_FEEDBACK, IDC_STATIC_CHORUS_RATE,
                                            IDC_STATIC_CHORUS_DELAY, IDC_STATIC_CHORUS_FEEDBACK,
                                            IDC_STATIC_CHORUS_LEVEL, IDC_STATIC_CHORUS_DEPTH};

} // namespace

CBusDialog::CBusDialog(CConsole& console) : CDialog(IDD_BUS), console_(console) {}

BOOL CBusDialog::OnInitDialog() {
    const struct {
        int control;
        UINT text;
    } labels[] = {{IDC_GROUP_REVERB_BUS, IDS_REVERB_BUS},
                  {IDC_GROUP_CHORUS_BUS, IDS_CHORUS_BUS},
                  {IDC_GROUP_BUS, IDS_BUS},
                  {IDC_LABEL_REVERB_LEVEL, IDS_BUS_REVERB_LEVEL},
                  {IDC_LABEL_REVERB_FEEDBACK, IDS_BUS_REVERB_FEEDBACK},
                  {IDC_LABEL_REVERB_TIME, IDS_BUS_REVERB_TIME},
                  {IDC_LABEL_CHORUS_LEVEL, IDS_BUS_CHORUS_LEVEL},
                  {IDC_LABEL_CHORUS_FEEDBACK, IDS_BUS_CHORUS_FEEDBACK},
                  {IDC_LABEL_CHORUS_DELAY, IDS_BUS_CHORUS_DELAY},
                  {IDC_LABEL_CHORUS_RATE, IDS_BUS_CHORUS_RATE},
                  {IDC_LABEL_CHORUS_DEPTH, IDS_BUS_CHORUS_DEPTH}};
    for (const auto& label : labels)
        SetDlgItemText(label.control, Text(label.text).c_str());
    SetWindowText(Text(IDS_PANEL_BUS).c_str());
    // The row index is stored as the type number, so the strings go in by rising id:
    // IDS_REVERB_TYPE_0 + 3 becomes row 3, as long as the list does not sort.
    for (int t = 0; t < kBusTypes; ++t) {
        SendDlgItemMessage(IDC_COMBO_REVERB_TYPE, CB_ADDSTRING, 0,
                           reinterpret_cast<LPARAM>(Text(IDS_REVERB_TYPE_0 + t).c_str()));
        SendDlgItemMessage(IDC_COMBO_CHORUS_TYPE, CB_ADDSTRING, 0,
                           reinterpret_cast<LPARAM>(Text(IDS_CHORUS_TYPE_0 + t).c_str()));
    }
    fw::CMenu menu;
    if (LoadpMenu(&menu, IDR_BUS_MENU))
        menu_.TakeMenu(menu.Detach());
    menu_.SetRaisedFrame(true);
    menu_.CreateButtons(hwnd_, IDC_STATIC_BUS_MENU);
    // The control ids run in step with the enum: k = 3, the chorus rate, takes IDC_KNOB_BUS_0 + 3
    // and IDC_DOT_BUS_0 + 3.
    for (int k = 0; k < kKnobs; ++k)
        knobs_[k].Attach(hwnd_, IDC_KNOB_BUS_0 + k, IDC_DOT_BUS_0 + k, kKnobTexts[k], EKnob::Forty,
                         k == kReverbLevel || k == kChorusLevel ? 2 : 1);
    // Has to come last: it places attached knobs and selects rows that must already be in the
    // lists.
    Refresh();
    return TRUE;
}

// Does not mark the panel modified; a caller that changed the preset does that itself.
void CBusDialog::Refresh() {
    EffectsPreset& preset = console_.Preset();
    for (int k = 0; k < kKnobs; ++k)
        preset.Set(kKnobFields[k], knobs_[k].Place(preset.Value(kKnobFields[k])));
    SendDlgItemMessage(IDC_COMBO_REVERB_TYPE, CB_SETCURSEL, static_cast<WPARAM>(preset.Value(field::kReverbType)));
    SendDlgItemMessage(IDC_COMBO_CHORUS_TYPE, CB_SETCURSEL, static_cast<WPARAM>(preset.Value(field::kChorusType)));
    // Reads the selections back: a type with no row, say 9, clears the selection, so CB_ERR comes
    // back and 0 is stored.
    StoreTypes();
    console_.SendGroup(3);
    console_.SendToMain(UM_ENABLESAVE, 1);
}

void CBusDialog::StoreTypes() {
    const auto selected = [this](int combo) {
        const LRESULT index = SendDlgItemMessage(combo, CB_GETCURSEL);
        return index == CB_ERR ? 0 : static_cast<int>(index);
    };
    console_.Preset().Set(field::kReverbType, selected(IDC_COMBO_REVERB_TYPE));
    console_.Preset().Set(field::kChorusType, selected(IDC_COMBO_CHORUS_TYPE));
}

void CBusDialog::OnMouse(POINT point, bool press) {
    const int k = drag_.Hit(hwnd_, knobs_, kKnobs, point, press);
    // A negative index means that no knob took this mouse event.
    if (k < 0)
        return;
    Modified();
    console_.Preset().Set(kKnobFields[k], knobs_[k].Input(point));
    console_.SendGroup(3);
}

bool CBusDialog::OnCommand(UINT id, UINT code, HWND) {
    switch (id) {
    case IDC_COMBO_REVERB_TYPE:
    case IDC_COMBO_CHORUS_TYPE:
        // Selecting a row by CB_SETCURSEL raises no CBN_SELCHANGE, so Refresh does not lead back
        // here.
        if (code != CBN_SELCHANGE)
            return false;
        StoreTypes();
        console_.SendGroup(3);
        Modified();
        return true;
    case ID_BUS_ALL_ZERO:
    case ID_BUS_GM_GS:
        ApplyBusPreset(console_.Preset(), id == ID_BUS_GM_GS ? EBusPreset::GmGs : EBusPreset::AllZero);
        Refresh();
        Modified();
        return true;
    default:
        return false;
    }
}

bool CBusDialog::WindowProc(UINT message, WPARAM wParam, LPARAM lParam, LRESULT& result) {
    result = 0;
    if (DispatchDrag(message, wParam, lParam, [this](POINT point, bool press) { OnMouse(point, press); },
                     [this] { drag_.Release(); }))
        return true;
    return background_.Handle(hwnd_, message, wParam, result);
}

} // namespace ravelo

// The console's main window: a property sheet with the Preset Manager, Effects,
// Equaliser and Surround pages, "&Save" and "&Quit" and no Apply, the current preset's
// status fields along its bottom edge and the bus dialog docked to its right. It routes
// the console's window messages and the mixer's change notifications to the pages that
// own them and sends the current preset's groups to the DSP. Built without a window it
// serves the boot-up run.
#pragma once

#include <windows.h>

#include <memory>
#include <string>

#include <fw/Handles.h>
#include <fw/PropertySheet.h>

#include "BusDialog.h"
#include "Console.h"
#include "EffectsPanel.h"
#include "EqualizerPanel.h"
#include "GeneralPanel.h"
#include "SurroundPanel.h"

namespace ravelo {

class CMainPanel : public fw::CPropertySheet {
public:
    enum { kGeneralPage = 0, kEffectsPage = 1, kEqualizerPage = 2, kSurroundPage = 3 };

    CMainPanel(CConsole& console, const std::string& caption);

    // The boot-up run, with no window: the start-up preset `number` read into the
    // current preset (left all zero when there is no such record), its line-in and MIDI
    // volumes written to the mixer (no message when there is none, the master untouched),
    // and the preset sent whole without the three switches.
    void RunBootUp(int number);

    CGeneralPanel& General() { return general_; }
    CMidiINWaveEffectsPanel& Effects() { return effects_; }
    CEqualizerPanel& Equalizer() { return equalizer_; }
    CSurroundPanel& Surround() { return surround_; }
    // The bus dialog, null before its first use; docked while the sheet is widened for it.
    CBusDialog* Bus() const { return bus_.get(); }
    bool BusDocked() const { return busDocked_; }
    // The status fields' texts as shown: "%03d :", the name with " (*)" when modified.
    std::string NumberField() const;
    std::string NameField() const;
    bool ModifiedMark() const { return modifiedMark_; }
    // What status field 0 (label), 1 (number) or 2 (name) shows.
    std::string StatusText(int field) const;

protected:
    BOOL OnInitDialog() override;
    bool WindowProc(UINT message, WPARAM wParam, LPARAM lParam, LRESULT& result) override;

private:
    void ApplyPreset(int which);
    void CreateStatusFields();
    void ShowStatus();
    void DiscoverMixer();
    void ShowBusDialog(bool show);

    CConsole& console_;
    CGeneralPanel general_;
    CMidiINWaveEffectsPanel effects_;
    CEqualizerPanel equalizer_;
    CSurroundPanel surround_;
    std::unique_ptr<CBusDialog> bus_;
    bool busDocked_ = false;
    fw::CImageList tabImages_;
    HWND status_[3] = {};  // label, number, name
    std::string numberText_;
    std::string nameText_;
    bool modifiedMark_ = false;
    bool saveEnabled_ = true;
    bool initialised_ = false;
};

} // namespace ravelo

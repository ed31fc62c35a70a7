// The console's main window: a property sheet with the Preset Manager, Effects,
// Equaliser and Surround pages, "&Save" and "&Quit" and no Apply. It routes the
// console's window messages to the pages that own them and sends the current preset's
// groups to the DSP. Built without a window it serves the boot-up run.
#pragma once

#include <windows.h>

#include <string>

#include <fw/PropertySheet.h>

#include "Console.h"
#include "GeneralPanel.h"

namespace ravelo {

class CMainPanel : public fw::CPropertySheet {
public:
    enum { kGeneralPage = 0, kEffectsPage = 1, kEqualizerPage = 2, kSurroundPage = 3 };

    CMainPanel(CConsole& console, const std::string& caption);

    // The boot-up run, with no window: the start-up preset `number` read into the
    // current preset (left all zero when there is no such record) and sent whole,
    // without the three switches.
    void RunBootUp(int number);

    CGeneralPanel& General() { return general_; }
    bool Initialised() const { return initialised_; }
    const std::string& NumberText() const { return numberText_; }
    const std::string& NameText() const { return nameText_; }
    bool ModifiedMark() const { return modifiedMark_; }

protected:
    BOOL OnInitDialog() override;
    bool WindowProc(UINT message, WPARAM wParam, LPARAM lParam, LRESULT& result) override;

private:
    void ApplyPreset(int which);

    CConsole& console_;
    CGeneralPanel general_;
    fw::CPropertyPage effects_;
    fw::CPropertyPage equalizer_;
    fw::CPropertyPage surround_;
    std::string numberText_;
    std::string nameText_;
    bool modifiedMark_ = false;
    bool initialised_ = false;
};

} // namespace ravelo

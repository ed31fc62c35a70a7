// The "Preset Manager" page (dialog 133): the list of presets of the presets file and
// its commands (menu 200 on the page's menu strip, the "Edit" popup on a right click),
// the move buttons, the start-up preset, the ask-if-modified guard, the import of
// earlier presets, and the three volume sliders kept in step with the system mixer.
#pragma once

#include <windows.h>

#include <string>
#include <vector>

#include <fw/Handles.h>
#include <fw/ListView.h>
#include <fw/MenuStrip.h>
#include <fw/PropertyPage.h>

#include "Console.h"
#include "ravelo_res.h"

namespace ravelo {

class CGeneralPanel : public fw::CPropertyPage {
public:
    explicit CGeneralPanel(CConsole& console);

    // The current preset's number (0 when the file is empty or missing).
    int CurrentNumber() const { return current_; }
    fw::CListView List() const { return fw::CListView(GetDlgItem(IDC_LIST_PRESETS)); }
    fw::CMenuStrip& MenuStrip() { return menu_; }
    bool OverrideFlag() const { return override_; }

    // The ask-if-modified guard: true to go on (flags cleared), false to stop.
    bool AskSaveModified();
    // Save (command 32792): false when refused or nothing was written.
    bool Save();
    // Sets both hidden check boxes from the current preset.
    void RefreshCheckBoxes();
    // Imports one earlier presets file (no dialogs but the wrong-tag message).
    void ImportFile(const std::string& path);

    // The volume sliders: Master, MIDI, Inputs (0 to 65535, the top loud).
    // Sets the three from the mixer's levels (the link's discovery).
    void SetSlidersFromMixer();
    // Writes the line-in and MIDI volumes of the preset and the master slider's level.
    void WriteVolumes();
    // The MIDI and Inputs sliders from the preset's volumes, then the line, master and
    // MIDI controls written.
    void ShowVolumes();
    // A change notification of the mixer: the matching slider follows the control.
    void OnMixerChange(uintptr_t mixer, uint32_t control);

protected:
    BOOL OnInitDialog() override;
    bool OnSetActive() override;
    bool OnQueryCancel() override;
    bool OnCommand(UINT id, UINT code, HWND control) override;
    bool OnNotify(UINT id, NMHDR* header, LRESULT& result) override;
    bool WindowProc(UINT message, WPARAM wParam, LPARAM lParam, LRESULT& result) override;

private:
    void BuildList();
    void LocatePresetsFile();
    // Makes `number` current: reads it, writes it as last used, applies it.
    void SelectPreset(int number);
    void ShowCurrentEntry();
    void UpdateMoveButtons();
    void UpdateEditItems();
    void ShowStartupPreset();
    void UpdateStartupMenuText();
    std::vector<int> SelectedEntries() const;
    void CheckSelection();

    void OnNew();
    void OnInit();
    void OnDelete();
    void OnMove(int step, bool down);
    void OnImport();
    void OnRenameEnded(const NMLVDISPINFOA* info);
    void OnStartup();
    void OnToggleLoadAtStartup();
    void OnCheckBox(int control);
    void OnSlider(HWND slider);
    void SetSlider(int control, uint32_t position);

    CConsole& console_;
    fw::CMenuStrip menu_;
    fw::CBitmap moveImages_[4];
    int current_ = 0;
    bool override_ = false;
    bool showing_ = false;          // the page itself changes the selection
    bool selectionPending_ = false;  // a selection check has been posted
    bool newEntryEditing_ = false;   // the label edit of a New entry runs
};

} // namespace ravelo

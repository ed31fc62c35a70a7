// The Bank Downloader page: the card's eight bank slots, the start-up banks and the
// memory figures; loads compiled banks, DLS and RMI files, removes banks, changes
// priorities, empties and re-initialises the card's memory. It receives every bank
// load request of the program (UM_LOADBANK).
#pragma once

#include <windows.h>
#include <shellapi.h>

#include <string>

#include <fw/Dialog.h>
#include <fw/Handles.h>
#include <fw/ListView.h>
#include <fw/PropertyPage.h>

#include "DspLibrary.h"
#include <fw/MenuStrip.h>
#include "core/BankSlots.h"
#include "tessaly_res.h"

namespace tessaly {

// Dialog 187: a drop-down of 0 to 127; choosing a value other than the preset ends it
// with OK, choosing the preset ends it as cancelled.
class CPriorityDialog : public fw::CDialog {
public:
    explicit CPriorityDialog(int preset);
    int Priority() const { return priority_; }

protected:
    BOOL OnInitDialog() override;
    bool OnCommand(UINT id, UINT code, HWND control) override;

private:
    int preset_;
    int priority_;
};

class CMemoryManager : public fw::CPropertyPage {
public:
    explicit CMemoryManager(CDspLibrary& dsp);

    // Loads one compiled bank through dialog 188: the slot (above 7 after a refused
    // load), -1 when the dialog was closed by Escape.
    int LoadBankFile(const std::string& path);
    void Refresh();
    const SCardCaps& Caps() const { return caps_; }
    fw::CMenuStrip& MenuBar() { return menuBar_; }
    int TemporaryRmiSlot() const { return rmiSlot_; }

protected:
    BOOL OnInitDialog() override;
    bool OnSetActive() override;
    bool OnCommand(UINT id, UINT code, HWND control) override;
    bool OnNotify(UINT id, NMHDR* header, LRESULT& result) override;
    void OnDestroy() override;
    bool WindowProc(UINT message, WPARAM wParam, LPARAM lParam, LRESULT& result) override;

private:
    fw::CListView Banks() const { return fw::CListView(GetDlgItem(IDC_LIST_BANKS)); }
    int SelectedSlot() const;
    void UpdateMenu();
    void ShowFigures(const SMemoryFigures& figures);
    // The tip of a start-up row: the bank's whole path.
    void OnStartupTip(NMLVGETINFOTIPA& tip) const;
    void OnLoad();
    void LoadRmi(const std::string& path);
    // Extracts a DLS collection (or SoundFont) into a bank named after `proposedName`'s
    // file, loads it and offers to keep it under that name; every working file goes with
    // the load's private folder. The slot, or -1 when nothing was loaded.
    int LoadDls(const std::string& path, const std::string& proposedName);
    void OnRemove();
    void OnPriority(int slot);
    // Unloads every loaded bank, stopping at the first failure; false when it stopped.
    bool EmptyMemory();
    void LoadDefaultBank();
    void OnHardReset();
    void LoadStartupConfiguration();
    void OnLoadBankMessage(const char* path, int priority);
    void OnDropFiles(HDROP drop);
    void RemoveTemporaryRmiBank();

    CDspLibrary& dsp_;
    fw::CMenuStrip menuBar_;
    fw::CImageList images_;
    fw::CBrush background_;
    SCardCaps caps_;
    std::string lastFile_;
    int rmiSlot_ = -1;
};

} // namespace tessaly

// Dialog 228: the banks the system loads at start-up. It edits a copy of the "Startup
// Banks" settings and writes the slots back on OK and Exit only; "Close software once
// banks loaded" is written as soon as it is toggled.
#pragma once

#include <windows.h>

#include <fw/Dialog.h>
#include <fw/Handles.h>
#include <fw/ListView.h>
#include <fw/MenuStrip.h>

#include "core/StartupBanks.h"

namespace tessaly {

class CStartupBanksDialog : public fw::CDialog {
public:
    CStartupBanksDialog();
    const CStartupBanks& Banks() const { return banks_; }
    fw::CMenuStrip& MenuBar() { return menuBar_; }

protected:
    BOOL OnInitDialog() override;
    bool OnCommand(UINT id, UINT code, HWND control) override;
    bool OnNotify(UINT id, NMHDR* header, LRESULT& result) override;
    void OnOK() override;

private:
    fw::CListView List() const;
    int SelectedSlot() const;
    void Fill(int select);
    void UpdateChecks();
    void OnAdd();
    void OnDelete();
    void OnPriority();
    void OnCloseOnce();
    void OnDefaultBank();
    void Save();

    CStartupBanks banks_;
    fw::CMenuStrip menuBar_;
    fw::CImageList images_;
    bool closeOnce_ = false;
};

} // namespace tessaly

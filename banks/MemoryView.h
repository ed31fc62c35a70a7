// Dialog 200, the lower part of the Memory Explorer page: for each loaded sound bank the
// MIDI banks it answers and the patches in each, read live from the MIDI mapping table
// in card memory; for experts the backup mappings and the memory blocks. Choosing a
// patch posts UM_SELECTPATCH to the page. It prints and saves the mapping report, and
// dumps blocks and the memory map table. It only reads card memory.
#pragma once

#include <windows.h>

#include <functional>
#include <string>
#include <vector>

#include <fw/Dialog.h>
#include <fw/Handles.h>
#include <fw/ListView.h>
#include <fw/MenuStrip.h>

#include "DspLibrary.h"
#include "core/MemoryMapping.h"

namespace tessaly {

// Starts a command line, as the system's text editor is started to print. Gives the
// started process in `process` (the caller closes it) when it can be waited for; false
// when nothing started.
using CommandRunner = std::function<bool(const std::string& commandLine, HANDLE& process)>;

class CMemoryView : public fw::CDialog {
public:
    enum EKind { kInstruments = 0, kDrumSets = 1, kBackupInstruments = 2, kBackupDrumSets = 3, kBlocks = 5 };

    // `page` hears UM_SELECTPATCH.
    CMemoryView(CDspLibrary& dsp, HWND page);
    ~CMemoryView() override;
    void SetPage(HWND page) { page_ = page; }

    // Re-reads everything, as UM_MEMORYCHANGED asks: slot 0, the first MIDI bank and the
    // first patch are chosen; `sendPatch` posts the choice.
    void ReadEverything(bool sendPatch);
    // Test seam: the runner that starts the text editor to print.
    void SetCommandRunner(CommandRunner runner) { runner_ = std::move(runner); }

    int Kind() const { return kind_; }
    int DisplayOffset() const { return offset_; }
    int ChosenSlot() const { return slot_; }
    const std::vector<SBlockRow>& Blocks() const { return blocks_; }
    fw::CMenuStrip& MenuBar() { return menuBar_; }
    // Paints the memory strip of the block view into `dc` over `area`.
    void PaintStrip(HDC dc, const RECT& area) const;

protected:
    BOOL OnInitDialog() override;
    bool OnCommand(UINT id, UINT code, HWND control) override;
    bool OnNotify(UINT id, NMHDR* header, LRESULT& result) override;
    void OnTimer(UINT_PTR id) override;
    void OnDestroy() override;
    bool WindowProc(UINT message, WPARAM wParam, LPARAM lParam, LRESULT& result) override;
    void OnOK() override {}
    void OnCancel() override {}

private:
    fw::CListView List(int id) const { return fw::CListView(GetDlgItem(id)); }
    SCardReader Reader();
    void SetColumns();
    void ReadBankNames();
    bool ReadMapping();
    void FillMidiBanks();
    void FillPatches();
    void SendPatch();
    void FillBlocks();
    void ChooseKind(int kind);
    void SetDisplayOffset(int offset);
    // Shows the message of a failed read; false when the read failed.
    bool ReportMapRead(const SMapRead& read);
    bool ReportMappingRead(const SMappingRead& read);
    void Print();
    void SaveReport();
    // The report, or false after its message.
    bool MakeReport(std::string& text);
    void SaveBlocks();
    void SaveMemoryMap();
    void ShowBlockMenu();
    void CheckPrints();

    CDspLibrary& dsp_;
    HWND page_;
    fw::CMenuStrip menuBar_;
    fw::CImageList images_;
    RECT bankListRect_ = {};
    std::string slotNames_[8];
    int bankCount_ = 0;
    int kind_ = kInstruments;
    int slot_ = 0;
    int midiBank_ = 0;
    int patchRow_ = 0;
    int offset_ = 0;
    cardmodel::MidiMapLists lists_;
    std::vector<uint8_t> midiBanks_;
    std::vector<size_t> patches_;
    std::vector<SBlockRow> blocks_;
    uint32_t memorySize_ = 0;
    PatchChoice choice_;
    CommandRunner runner_;
    // Print reports waiting for their editor to end before they are removed.
    struct SPendingPrint {
        fw::CHandle process;
        std::string file;
    };
    std::vector<SPendingPrint> prints_;
};

} // namespace tessaly

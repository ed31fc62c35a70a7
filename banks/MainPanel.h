// The bank manager's main window: a property sheet with the Bank Downloader, Memory
// Explorer and Bank Compiler pages. It routes bank files to the page of their kind and
// passes the program's messages on to the page that owns them.
#pragma once

#include <windows.h>

#include <string>
#include <vector>

#include <fw/Handles.h>
#include <fw/PropertySheet.h>

#include "CompileBanksPanel.h"
#include "DspLibrary.h"
#include "HandOff.h"
#include "MemoryExplorer.h"
#include "MemoryManager.h"

namespace tessaly {

class CMainPanel : public fw::CPropertySheet {
public:
    enum { kDownloaderPage = 0, kExplorerPage = 1, kCompilerPage = 2 };

    CMainPanel(CDspLibrary& dsp, const std::string& caption);

    // The start-up request, before the panel opens.
    void SetPendingBank(std::string path, int priority) {
        bankFile_ = std::move(path);
        priority_ = priority;
    }
    void SetEmptyMemory(bool empty) { emptyMemory_ = empty; }
    void SetBootUp(bool bootUp) { bootUp_ = bootUp; }

    // Sends a bank file to the page(s) of its kind, by substring of the lower-cased path.
    void RouteBankFile(const std::string& path, int priority);

    CMemoryManager& Downloader() { return downloader_; }
    CCompileBanksPanel& Compiler() { return compiler_; }
    CMemoryExplorer& Explorer() { return explorer_; }
    // The last menu item the panel saw highlighted.
    UINT LastMenuItem() const { return menuItem_; }

protected:
    BOOL OnInitDialog() override;
    void OnTimer(UINT_PTR id) override;
    void OnDestroy() override;
    bool WindowProc(UINT message, WPARAM wParam, LPARAM lParam, LRESULT& result) override;

private:
    void RunBootUp();
    // Takes a request of another start and lets its sender go on.
    void TakeHandOff(SHandOffRequest request);
    // Carries out the requests of other starts, unless the start-up request or a dialog
    // of the panel runs: then a timer looks again.
    void CarryOutHandOffs();

    CDspLibrary& dsp_;
    CMemoryManager downloader_;
    CCompileBanksPanel compiler_;
    CMemoryExplorer explorer_;
    std::string bankFile_;
    fw::CImageList tabImages_;
    bool emptyMemory_ = false;
    int priority_ = -1;
    bool bootUp_ = false;
    bool startingUp_ = false;
    CHandOffQueue handOffs_;
    HICON largeIcon_ = nullptr;
    HICON smallIcon_ = nullptr;
    UINT menuItem_ = 0;
};

} // namespace tessaly

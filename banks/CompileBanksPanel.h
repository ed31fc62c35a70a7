// The Bank Compiler page: edits one bank description (".94k") through the toolkit's
// description object, imports bank lists (".94l") through the list converter, compiles
// the description into a ".94b" with the toolkit's worker and hands it to the Bank
// Downloader page for loading.
#pragma once

#include <windows.h>
#include <shellapi.h>

#include <memory>
#include <string>
#include <vector>

#include <fw/FileDialog.h>
#include <fw/Handles.h>
#include <fw/ListView.h>
#include <fw/MenuStrip.h>
#include <fw/PropertyPage.h>

#include "Brisane.h"
#include "ConvertThread.h"
#include "MemoryManager.h"

namespace tessaly {

class CCompileBanksPanel : public fw::CPropertyPage {
public:
    CCompileBanksPanel();
    ~CCompileBanksPanel() override;
    void SetDownloader(CMemoryManager* downloader) { downloader_ = downloader; }

    // The last path handed over by UM_LOADBANK.
    const std::string& OpenedFile() const { return opened_; }
    const std::string& CurrentPath() const { return currentPath_; }
    const std::string& CompiledPath() const { return compiledPath_; }
    bool Modified() const { return modified_; }
    bool Converting() const { return converter_ != nullptr; }
    CCompileBanksObject& Description() { return object_; }
    fw::CMenuStrip& MenuBar() { return menuBar_; }

protected:
    BOOL OnInitDialog() override;
    bool OnSetActive() override;
    bool OnKillActive() override;
    bool OnQueryCancel() override;
    bool OnCommand(UINT id, UINT code, HWND control) override;
    bool OnNotify(UINT id, NMHDR* header, LRESULT& result) override;
    void OnDestroy() override;
    bool WindowProc(UINT message, WPARAM wParam, LPARAM lParam, LRESULT& result) override;

private:
    fw::CListView List(int id) const { return fw::CListView(GetDlgItem(id)); }
    bool InstrumentMode() const;
    bool Checked(UINT item) const;
    // Where a file made from `source` goes: `source` with last character `last` while menu
    // item `automatic` is checked, else what the user picks in a save dialog beside it;
    // false when the dialog is cancelled.
    bool OutputPath(const std::string& source, char last, UINT automatic, const char* extension, const char* filter,
                    std::string& path) const;
    void SetColumns(bool instruments);
    void RefreshFiles();
    bool FillMidiBanks(bool instruments);
    void FillPrograms(bool instruments);
    void SetEdits(const std::string& name, int priority);
    void SetCompiled(const std::string& path);
    void Changed();
    // False when the user's changes could not be saved and the action must stop.
    bool AskToSave();
    bool SaveTo(const std::string& path);
    void ConfigureDialog(fw::CFileDialog& dialog, const std::string& folder);
    std::string LastFolder() const;
    void OnNew();
    void OnOpen();
    void OpenDescription(const std::string& path);
    void OnImport();
    void Import(const std::string& listPath);
    void OnConvertDone(bool converted);
    void OnSaveAs();
    void OnAdd();
    void OnDelete();
    void OnCompile();
    void OnLoad();
    void OpenByKind(const std::string& path);
    void OnDropFiles(HDROP drop);
    void ClearWorkFiles();

    CCompileBanksObject object_;
    CMemoryManager* downloader_ = nullptr;
    fw::CMenuStrip menuBar_;
    fw::CImageList images_;
    std::unique_ptr<CWinThreadConvert94LTo94K> converter_;
    std::string opened_;
    std::string currentPath_;
    std::string compiledPath_;
    std::vector<std::string> fileNames_;
    std::vector<uint16_t> midiBanks_;
    std::vector<uint16_t> programs_;
    int midiBank_ = -1;
    int program_ = -1;
    bool modified_ = false;
    bool settingEdits_ = false;
};

} // namespace tessaly

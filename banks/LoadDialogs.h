// The bank loading dialogs: 188 loads one compiled bank into the card on a worker
// thread, 189 splits an RMI file into its MIDI part and its bank. Both start their
// worker 100 ms after the dialog is shown. Closing early (Escape on 188, Cancel on 189)
// first stops the worker and waits for it, answering the label texts and UM_DSPCALL it
// sends meanwhile, so no worker outlives the dialog's labels or the caller's files; the
// RMI worker also stops between two pieces. 186 drives the toolkit's compile worker,
// which stops at its next progress text once cancelling was asked; the dialog closes
// only on the job's end (or when its thread ended without one) and its object waits
// for the job's thread, whose record and worker it owns.
#pragma once

#include <windows.h>

#include <memory>
#include <string>

#include <fw/Dialog.h>
#include <fw/WorkerThread.h>

#include "Brisane.h"
#include "DspLibrary.h"
#include "core/RmiSplit.h"

namespace tessaly {

class CWinThreadLoadSndBnk : public fw::CWorkerThread {
public:
    CWinThreadLoadSndBnk(CDspLibrary& dsp, std::string path, HWND dialog, HWND label);
    ~CWinThreadLoadSndBnk() override { Stop(); }
    WORD Result() const { return result_; }

protected:
    DWORD Run() override;

private:
    CDspLibrary& dsp_;
    std::string path_;
    HWND dialog_;
    HWND label_;
    WORD result_ = kDspFailed;
};

class CBankDownloadDialog : public fw::CDialog {
public:
    CBankDownloadDialog(CDspLibrary& dsp, std::string path);
    // The slot the loader returned (above 7: failed); valid after OK.
    WORD Slot() const { return slot_; }

protected:
    BOOL OnInitDialog() override;
    void OnTimer(UINT_PTR id) override;
    void OnCancel() override;
    bool WindowProc(UINT message, WPARAM wParam, LPARAM lParam, LRESULT& result) override;

private:
    CDspLibrary& dsp_;
    std::string path_;
    std::unique_ptr<CWinThreadLoadSndBnk> worker_;
    WORD slot_ = kDspFailed;
};

class CWinThreadExtractRMI : public fw::CWorkerThread {
public:
    CWinThreadExtractRMI(std::string path, HWND dialog, HWND nameLabel, HWND progressLabel, HANDLE bankOutput,
                         HANDLE midiOutput);
    ~CWinThreadExtractRMI() override { Stop(); }
    ERmiBank Bank() const { return bank_; }

protected:
    DWORD Run() override;

private:
    std::string path_;
    HWND dialog_;
    HWND nameLabel_;
    HWND progressLabel_;
    HANDLE bankOutput_;
    HANDLE midiOutput_;
    ERmiBank bank_ = ERmiBank::None;
};

class CRmiExtractDialog : public fw::CDialog {
public:
    // The outputs stay open and belong to the caller.
    CRmiExtractDialog(std::string path, HANDLE bankOutput, HANDLE midiOutput);
    // What the bank output received; valid after OK.
    ERmiBank Bank() const { return bank_; }

protected:
    BOOL OnInitDialog() override;
    void OnTimer(UINT_PTR id) override;
    bool OnCommand(UINT id, UINT code, HWND control) override;
    void OnCancel() override;
    bool WindowProc(UINT message, WPARAM wParam, LPARAM lParam, LRESULT& result) override;

private:
    void Finish(INT_PTR result);

    std::string path_;
    HANDLE bankOutput_;
    HANDLE midiOutput_;
    std::unique_ptr<CWinThreadExtractRMI> worker_;
    ERmiBank bank_ = ERmiBank::None;
};

// Dialog 186: a ".dls" extracted (or a ".94k" compiled) into a ".94b" by the toolkit's
// worker. OK when the job succeeded, Cancel when it failed, was cancelled (the Cancel
// Extraction button or Escape) or could not start.
class CToolkitProgressDialog : public fw::CDialog {
public:
    // A collection's bank must fit `fitMemory` bytes of the card (0: not checked); with
    // `makeFit` its waves are made smaller until it does, else a bank too big fails.
    CToolkitProgressDialog(std::string source, std::string target, DWORD fitMemory = 0, bool makeFit = false);
    // After a failed job: the card memory the bank needs when it was too big, else 0.
    DWORD NeededMemory() const { return worker_.NeededMemory(); }
    ~CToolkitProgressDialog() override;
    CToolkitProgressDialog(const CToolkitProgressDialog&) = delete;
    CToolkitProgressDialog& operator=(const CToolkitProgressDialog&) = delete;

protected:
    BOOL OnInitDialog() override;
    void OnTimer(UINT_PTR id) override;
    bool OnCommand(UINT id, UINT code, HWND control) override;
    void OnCancel() override;
    bool WindowProc(UINT message, WPARAM wParam, LPARAM lParam, LRESULT& result) override;

private:
    void End(INT_PTR result);

    std::string source_;
    std::string target_;
    DWORD fitMemory_;
    bool makeFit_;
    int cancelRequested_ = 0;
    bool started_ = false;
    bool ended_ = false;
    SXtractDLSParams params_ = {};
    CWinThreadExtractDLS worker_;
};

} // namespace tessaly

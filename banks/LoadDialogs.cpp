/*
 * Runs three slow jobs behind modal dialogs: a bank load, an RMI split and a toolkit compile. The
 * first two create a worker in OnInitDialog, resume it from a timer used once, and take its end as
 * a posted message that destroys the worker before the dialog closes. The toolkit dialog instead
 * fills a parameter record, learns of progress and end through window messages, and cancels by its
 * answer to a progress message. Its destructor waits until the job's thread id is back to 0.
 */
#include "LoadDialogs.h"

#include <commctrl.h>

#include <fw/Handles.h>

#include "Messages.h"
#include "Texts.h"
#include "core/BankSlots.h"
#include "tessaly_res.h"

namespace tessaly {

namespace {

constexpr UINT_PTR kStartTimer = 2;
constexpr UINT kStartDelay = 100;
// Dialog 186 looks this often whether the job's thread ended without its end message.
constexpr UINT_PTR kJobWatchTimer = 3;
constexpr UINT kJobWatchPeriod = 100;

std::string ShortPath(const std::string& path) {
    char shortPath[MAX_PATH] = {};
    const DWORD length = GetShortPathNameA(path.c_str(), shortPath, sizeof(shortPath));
    // The call gives 0 on failure and the needed size when the buffer is too small; in both cases
    // the path is used as it came.
    return length > 0 && length < sizeof(shortPath) ? std::string(shortPath) : path;
}

// Reads through a handle it does not own; Run opens the file and closes it after the split.
class CFileInput : public toolkit::ByteSource {
public:
    CFileInput(HANDLE file, std::string name) : file_(file), name_(std::move(name)) {
        LARGE_INTEGER size = {};
        // A size that cannot be read counts as 0.
        size_ = GetFileSizeEx(file, &size) ? static_cast<uint64_t>(size.QuadPart) : 0;
    }
    uint64_t Size() const override { return size_; }
    const std::string& Name() const override { return name_; }
    size_t ReadAt(uint64_t offset, void* dest, size_t size) override {
        LARGE_INTEGER at;
        at.QuadPart = static_cast<LONGLONG>(offset);
        DWORD read = 0;
        // Each read seeks first, so reads may come in any order. A failed seek or read gives 0
        // bytes, and a read across the end gives the shorter count.
        if (!SetFilePointerEx(file_, at, nullptr, FILE_BEGIN) ||
            !ReadFile(file_, dest, static_cast<DWORD>(size), &read, nullptr))
            return 0;
        return read;
    }

private:
    HANDLE file_;
    std::string name_;
    uint64_t size_ = 0;
};

// Writes through a handle that stays the caller's, from wherever its file pointer stands.
class CFileOutput : public toolkit::ByteSink {
public:
    explicit CFileOutput(HANDLE file) : file_(file) {}
    bool Write(const void* data, size_t size) override {
        DWORD written = 0;
        const bool ok = WriteFile(file_, data, static_cast<DWORD>(size), &written, nullptr) && written == size;
        // A short write fails, yet the bytes that did reach the file are counted.
        written_ += written;
        return ok;
    }
    uint64_t Written() const override { return written_; }

private:
    HANDLE file_;
    uint64_t written_ = 0;
};

} // namespace

CWinThreadLoadSndBnk::CWinThreadLoadSndBnk(CDspLibrary& dsp, std::string path, HWND dialog, HWND label)
    : dsp_(dsp), path_(std::move(path)), dialog_(dialog), label_(label) {}

// Runs on the worker thread. The loader's answer is a slot from 0 to 7, and anything higher is
// reported as a failure here, so the dialog just passes the value on.
DWORD CWinThreadLoadSndBnk::Run() {
    SetWindowTextA(label_, TextWith(IDS_DOWNLOADING, path_).c_str());
    result_ = dsp_.BankLoad(ShortPath(path_).c_str());
    if (result_ > 7)
        ShowMessage(TextWith(IDS_DOWNLOAD_FAILED, path_));
    SetWindowTextA(label_, Text(IDS_DOWNLOAD_DONE).c_str());
    // Posted rather than sent: the dialog answers by destroying this worker, and the thread must
    // be free to reach its end meanwhile.
    PostMessageA(dialog_, UM_WORKERDONE, result_, 0);
    return 0;
}

CBankDownloadDialog::CBankDownloadDialog(CDspLibrary& dsp, std::string path)
    : CDialog(IDD_BANK_DOWNLOAD), dsp_(dsp), path_(std::move(path)) {}

BOOL CBankDownloadDialog::OnInitDialog() {
    for (int id : {IDOK, IDCANCEL, IDC_BUTTON_CANCEL_WORK})
        GetDlgItem(id).ShowWindow(SW_HIDE);
    // The worker gets the handles of the dialog and its label, so it can be created only once
    // those windows exist.
    worker_ = std::make_unique<CWinThreadLoadSndBnk>(dsp_, path_, hwnd_, GetDlgItem(IDC_STATIC_STATUS).GetSafeHwnd());
    if (!worker_->Create()) {
        EndDialog(IDCANCEL);
        return TRUE;
    }
    SetTimer(kStartTimer, kStartDelay);
    SendDlgItemMessage(IDC_ANIMATE_DOWNLOAD, ACM_OPENA, reinterpret_cast<WPARAM>(GetModuleHandleA(nullptr)),
                       IDR_DOWNLOAD_ANIMATION);
    // Repeats without end (-1), from frame 0 to the last frame (0xFFFF).
    SendDlgItemMessage(IDC_ANIMATE_DOWNLOAD, ACM_PLAY, static_cast<WPARAM>(-1), MAKELPARAM(0, 0xFFFF));
    return TRUE;
}

void CBankDownloadDialog::OnTimer(UINT_PTR id) {
    if (id != kStartTimer)
        return;
    // A window timer keeps firing until it is killed, and the worker is to be resumed once.
    KillTimer(kStartTimer);
    worker_->Resume();
}

void CBankDownloadDialog::OnCancel() {
    KillTimer(kStartTimer);
    worker_.reset();  // waits for a load under way
    EndDialog(IDCANCEL);
}

bool CBankDownloadDialog::WindowProc(UINT message, WPARAM wParam, LPARAM, LRESULT& result) {
    // After OnCancel the worker is gone, so an end message still in the queue is ignored.
    if (message != UM_WORKERDONE || !worker_)
        return false;
    worker_.reset();
    slot_ = static_cast<WORD>(wParam);
    EndDialog(IDOK);
    result = 0;
    return true;
}

CWinThreadExtractRMI::CWinThreadExtractRMI(std::string path, HWND dialog, HWND nameLabel, HWND progressLabel,
                                           HANDLE bankOutput, HANDLE midiOutput)
    : path_(std::move(path)), dialog_(dialog), nameLabel_(nameLabel), progressLabel_(progressLabel),
      bankOutput_(bankOutput), midiOutput_(midiOutput) {}

// Runs on the worker thread. Every path ends in one posted message: UM_WORKERDONE when a bank was
// written, UM_WORKERFAILED otherwise. Any error box is shown before that, while the dialog is
// still open.
DWORD CWinThreadExtractRMI::Run() {
    SetWindowTextA(nameLabel_, path_.c_str());
    fw::CFileHandle file(CreateFileA(path_.c_str(), GENERIC_READ, FILE_SHARE_READ, nullptr, OPEN_EXISTING,
                                     FILE_ATTRIBUTE_NORMAL, nullptr));
    SRmiResult split;
    if (!file.IsValid()) {
        split.message = Format("Can't open file %s! Exiting...", path_.c_str());
    } else {
        CFileInput input(file.Get(), path_);
        CFileOutput bank(bankOutput_), midi(midiOutput_);
        // Called with each progress text; returning false once a stop was requested makes the
        // split give up.
        split = SplitRmi(input, bank, midi, [this](const std::string& text) {
            SetWindowTextA(progressLabel_, text.c_str());
            return !StopRequested();
        });
        // A failed close turns a finished split into a failure. When the split had already failed,
        // its own message is kept.
        if (!file.Close() && split.bank != ERmiBank::None) {
            split.bank = ERmiBank::None;
            split.message = Format("Can't close file %s! Exiting...", path_.c_str());
        }
    }
    bank_ = split.bank;
    if (bank_ == ERmiBank::None) {
        // A failure without a message closes the dialog without a box.
        if (!split.message.empty())
            ShowMessage(split.message);
        PostMessageA(dialog_, UM_WORKERFAILED, 0, 0);
        return 1;
    }
    SetWindowTextA(nameLabel_, Format("%s :  Done.", path_.c_str()).c_str());
    PostMessageA(dialog_, UM_WORKERDONE, 0, 0);
    return 0;
}

CRmiExtractDialog::CRmiExtractDialog(std::string path, HANDLE bankOutput, HANDLE midiOutput)
    : CDialog(IDD_RMI_EXTRACT), path_(std::move(path)), bankOutput_(bankOutput), midiOutput_(midiOutput) {}

BOOL CRmiExtractDialog::OnInitDialog() {
    SetDlgItemText(IDC_BUTTON_CANCEL_WORK, Text(IDS_RMI_CANCEL).c_str());
    worker_ = std::make_unique<CWinThreadExtractRMI>(path_, hwnd_, GetDlgItem(IDC_STATIC_STATUS).GetSafeHwnd(),
                                                     GetDlgItem(IDC_STATIC_PROGRESS).GetSafeHwnd(), bankOutput_,
                                                     midiOutput_);
    if (!worker_->Create()) {
        EndDialog(IDCANCEL);
        return TRUE;
    }
    SetTimer(kStartTimer, kStartDelay);
    return TRUE;
}

void CRmiExtractDialog::OnTimer(UINT_PTR id) {
    if (id != kStartTimer)
        return;
    KillTimer(kStartTimer);
    worker_->Resume();
}

// The one way out once the worker exists, for success, failure and cancel alike. The timer may
// still be pending if the user cancels within the first 100 ms.
void CRmiExtractDialog::Finish(INT_PTR result) {
    KillTimer(kStartTimer);
    if (worker_) {
        worker_->Stop();
        // Read after Stop, when the thread no longer changes it, and before reset destroys the
        // worker.
        bank_ = worker_->Bank();
        worker_.reset();
    }
    EndDialog(result);
}

bool CRmiExtractDialog::OnCommand(UINT id, UINT, HWND) {
    if (id != IDC_BUTTON_CANCEL_WORK)
        return false;
    Finish(IDCANCEL);
    return true;
}

void CRmiExtractDialog::OnCancel() { Finish(IDCANCEL); }

bool CRmiExtractDialog::WindowProc(UINT message, WPARAM, LPARAM, LRESULT& result) {
    // An end message that was queued before a cancel finds no worker and is dropped.
    if ((message != UM_WORKERDONE && message != UM_WORKERFAILED) || !worker_)
        return false;
    Finish(message == UM_WORKERDONE ? IDOK : IDCANCEL);
    result = 0;
    return true;
}

CToolkitProgressDialog::CToolkitProgressDialog(std::string source, std::string target, DWORD fitMemory,
                                               bool makeFit)
    : CDialog(IDD_TOOLKIT_PROGRESS), source_(std::move(source)), target_(std::move(target)), fitMemory_(fitMemory),
      makeFit_(makeFit) {}

CToolkitProgressDialog::~CToolkitProgressDialog() {
    if (!started_)
        return;
    // The record and the worker must outlive the job; messages it still sends are answered.
    while (params_.threadId != 0) {
        // Wakes for a sent message or after 10 ms, since the thread id going to 0 wakes nothing by
        // itself. The peek below lets sent messages through and leaves posted ones in the queue.
        MsgWaitForMultipleObjects(0, nullptr, FALSE, 10, QS_SENDMESSAGE);
        MSG message;
        PeekMessageA(&message, nullptr, 0, 0, PM_NOREMOVE | PM_QS_SENDMESSAGE);
    }
}

BOOL CToolkitProgressDialog::OnInitDialog() {
    SetDlgItemText(IDC_BUTTON_CANCEL_EXTRACTION, Text(IDS_EXTRACT_CANCEL).c_str());
    SetDlgItemText(IDC_STATIC_STATUS, Text(IDS_EXTRACT_INITIALISING).c_str());
    // lstrcpynA would cut a longer path silently and the job would work on another file; 259
    // characters and the NUL are the most that fit.
    if (source_.size() >= MAX_PATH || target_.size() >= MAX_PATH) {
        End(IDCANCEL);
        return TRUE;
    }
    params_.failureMessage = UM_DLSFAILED;
    params_.successMessage = UM_DLSDONE;
    params_.endWindow = hwnd_;
    params_.optimise = 0;
    params_.samples = 1;
    params_.parameters = 1;
    params_.blockSizeLimit = 0;
    params_.statusWindow = hwnd_;
    params_.statusMessage = UM_DLSPROGRESS;
    lstrcpynA(params_.inputPath, source_.c_str(), MAX_PATH);
    lstrcpynA(params_.outputPath, target_.c_str(), MAX_PATH);
    // The record points to a member of this object and the job uses both from its own thread, so
    // they must stay in place until it ends.
    params_.worker = &worker_;
    worker_.SetFitMemory(fitMemory_, makeFit_ ? TRUE : FALSE);
    started_ = worker_.Run(&params_) != 0;
    // With started_ false the destructor does not wait for a thread.
    if (!started_) {
        End(IDCANCEL);
        return TRUE;
    }
    SetTimer(kJobWatchTimer, kJobWatchPeriod);
    return TRUE;
}

void CToolkitProgressDialog::End(INT_PTR result) {
    // Set first, so that neither the watch timer nor a late end message closes the dialog twice.
    ended_ = true;
    KillTimer(kJobWatchTimer);
    EndDialog(result);
}

void CToolkitProgressDialog::OnTimer(UINT_PTR id) {
    // A job that could not make its report ends without an end message.
    if (id == kJobWatchTimer && !ended_ && params_.threadId == 0)
        End(IDCANCEL);
}

bool CToolkitProgressDialog::OnCommand(UINT id, UINT, HWND) {
    if (id != IDC_BUTTON_CANCEL_EXTRACTION)
        return false;
    // This only asks. The next progress message carries the wish to the job, and the dialog stays
    // open until the job has ended.
    cancelRequested_ = 1;
    return true;
}

void CToolkitProgressDialog::OnCancel() { cancelRequested_ = 1; }

bool CToolkitProgressDialog::WindowProc(UINT message, WPARAM wParam, LPARAM lParam, LRESULT& result) {
    switch (message) {
    case UM_DLSPROGRESS:
        // Once cancelling was asked the labels stay as they are. A progress message without text
        // changes no label but still gets the answer below.
        if (!cancelRequested_ && wParam)
            SetDlgItemText(lParam == 1 ? IDC_STATIC_STATUS2 : IDC_STATIC_STATUS, reinterpret_cast<const char*>(wParam));
        // The answer is the cancel flag: 0 lets the job go on, 1 stops it.
        result = cancelRequested_;
        return true;
    case UM_DLSDONE:
    case UM_DLSFAILED:
        if (!ended_)
            End(message == UM_DLSDONE ? IDOK : IDCANCEL);
        result = 0;
        return true;
    default:
        return false;
    }
}

} // namespace tessaly

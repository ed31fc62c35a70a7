// CWinThreadExtractDLS: the thread and the window messages around the portable compile
// job. Nothing thrown inside leaves a method, the thread procedure or a window message.
#include "Brisane.h"

#include <algorithm>
#include <new>

#include "ToolkitMessage.h"
#include "common/Text.h"
#include "compiler/CompileJob.h"
#include "dls/JobExtraction.h"

namespace {

// A Win32 file handle read at offsets (its file pointer moves); the handle stays its owner's.
class HandleSource : public toolkit::ByteSource {
public:
    // When the size cannot be read, size_ stays 0 and the source behaves like an empty file.
    explicit HandleSource(HANDLE file) : file_(file) {
        LARGE_INTEGER size;
        if (::GetFileSizeEx(file, &size) && size.QuadPart > 0)
            size_ = static_cast<std::uint64_t>(size.QuadPart);
    }

    std::uint64_t Size() const override { return size_; }
    const std::string& Name() const override { return name_; }
    // Returns the number of bytes read, which can be less than count; 0 means the end or a failed
    // read. With a size of 100, offset 90 and count 20 ask for 10 bytes.
    std::size_t ReadAt(std::uint64_t offset, void* dest, std::size_t count) override {
        if (offset >= size_)
            return 0;
        // The last limit keeps the number within a DWORD when count is a 64-bit value.
        const DWORD wanted = static_cast<DWORD>(std::min<std::uint64_t>({count, size_ - offset, 0x7FFFFFFFu}));
        // For a handle opened without overlapped mode, ReadFile starts at the offset given here,
        // split into its low and high 32 bits, and waits for the data.
        OVERLAPPED at = {};
        at.Offset = static_cast<DWORD>(offset);
        at.OffsetHigh = static_cast<DWORD>(offset >> 32);
        DWORD read = 0;
        return ::ReadFile(file_, dest, wanted, &read, &at) ? read : 0;
    }

private:
    HANDLE file_;
    std::uint64_t size_ = 0;
    std::string name_ = "user bank";
};

} // namespace

// Defined here so that the class needs no more than a pointer to it and its users do not need the
// compiler's headers.
struct CWinThreadExtractDLS::Job {
    toolkit::CompileJob job;
};

// When the setup throws, job_ is left null and the object still exists. Each method that uses the
// job tests for this and then does nothing or reports failure.
CWinThreadExtractDLS::CWinThreadExtractDLS()
    : job_(nullptr), endWindow_(nullptr), successMessage_(0), failureMessage_(0), statusWindow_(nullptr),
      statusMessage_(0) {
    try {
        job_ = new Job;
        job_->job.SetMessages(brisane::ShowToolkitMessage);
        // The callback keeps this pointer, so the object must stay at its address while the job
        // lives. It yields true for a nonzero answer of the status window and false when there is
        // no window.
        job_->job.SetProgress(
            [this](const std::string& text) { return DisplayMessageAndTestOut(text.c_str(), 0) != 0; });
        job_->job.SetDlsExtraction(toolkit::dls::JobExtraction());
    } catch (...) {
        delete job_;
        job_ = nullptr;
    }
}

// Does not wait for a thread started by Run, so the record's threadId must be back at 0 before the
// object is destroyed.
CWinThreadExtractDLS::~CWinThreadExtractDLS() { delete job_; }

// Returns the thread identifier, or 0 when no thread was started. The record is not copied: it and
// its worker have to live until the thread sets threadId to 0.
DWORD CWinThreadExtractDLS::Run(SXtractDLSParams* params) {
    if (params == nullptr)
        return 0;
    if (params->worker == nullptr)
        params->worker = this;
    // Started suspended, so that the identifier is stored before the job can clear it.
    DWORD id = 0;
    const HANDLE thread = ::CreateThread(nullptr, 0, ThreadRun, params, CREATE_SUSPENDED, &id);
    if (thread == nullptr)
        return 0;
    params->threadId = id;
    ::ResumeThread(thread);
    ::CloseHandle(thread);
    // Taken from the local variable, because the thread may have ended by now and the record may
    // be gone.
    return id;
}

DWORD WINAPI CWinThreadExtractDLS::ThreadRun(LPVOID record) {
    auto* params = static_cast<SXtractDLSParams*>(record);
    if (params == nullptr || params->worker == nullptr)
        return 0;
    return static_cast<DWORD>(params->worker->InternalRun(params));
}

// Copies the record into the object, runs the job and tells the end window how it went. The return
// value is 0 in any case, so the message is the only report of the outcome.
int CWinThreadExtractDLS::InternalRun(SXtractDLSParams* params) {
    if (params == nullptr)
        return 0;
    toolkit::JobResult result = toolkit::JobResult::Failed;
    try {
        InitXTractBank();
        SetEndOfCompile(params->endWindow, params->successMessage, params->failureMessage);
        SetCompileParams(params->optimise, params->samples, params->parameters);
        SetMaxBlockSize(params->blockSizeLimit);
        SetStatusWindow(params->statusWindow, params->statusMessage);
        SetFileNames(params->inputPath, params->outputPath);
        // Without a job the result stays Failed, and the end window gets the failure message.
        if (job_ != nullptr)
            result = job_->job.Run();
    } catch (...) {
        result = toolkit::JobResult::Failed;
    }
    // SendMessage returns after the window has handled the message. The path in WPARAM is meant
    // for that time only, so a receiver that needs it later has to copy it.
    if (result != toolkit::JobResult::NoReport && endWindow_ != nullptr && ::IsWindow(endWindow_)) {
        const char* output = job_ != nullptr ? job_->job.Settings().output.c_str() : params->outputPath;
        ::SendMessageA(endWindow_, result == toolkit::JobResult::Succeeded ? successMessage_ : failureMessage_,
                       reinterpret_cast<WPARAM>(output), 0);
    }
    // The last touch: the caller may free the record and this object from now on.
    ::InterlockedExchange(reinterpret_cast<volatile LONG*>(&params->threadId), 0);
    return 0;
}

void CWinThreadExtractDLS::SetEndOfCompile(HWND window, UINT successMessage, UINT failureMessage) {
    endWindow_ = window;
    successMessage_ = successMessage;
    failureMessage_ = failureMessage;
}

void CWinThreadExtractDLS::SetCompileParams(DWORD optimise, DWORD samples, DWORD parameters) {
    if (job_ == nullptr)
        return;
    toolkit::JobSettings& settings = job_->job.Settings();
    settings.optimise = optimise != 0;
    settings.samples = samples != 0;
    settings.parameters = parameters != 0;
}

void CWinThreadExtractDLS::SetMaxBlockSize(DWORD limit) {
    if (job_ != nullptr)
        job_->job.Settings().blockSizeLimit = limit;
}

void CWinThreadExtractDLS::SetStatusWindow(HWND window, UINT message) {
    statusWindow_ = window;
    statusMessage_ = message;
}

// A null path is stored as empty text. The work directory is taken from the input path, not from
// the output path.
void CWinThreadExtractDLS::SetFileNames(const char* inputPath, const char* outputPath) {
    if (job_ == nullptr)
        return;
    try {
        toolkit::JobSettings& settings = job_->job.Settings();
        settings.input = inputPath != nullptr ? inputPath : "";
        settings.output = outputPath != nullptr ? outputPath : "";
        settings.workDirectory = common::Lower(common::DirectoryOf(settings.input));
    } catch (...) {
        // The exception may have come between the two names; clearing them avoids pairing a new
        // input with an old output.
        InitXTractBank();
    }
}

// Waits for the window's answer and returns it. A window that is missing or already destroyed
// gives 0, the same as a window that answers 0.
LRESULT CWinThreadExtractDLS::DisplayMessageAndTestOut(const char* text, DWORD param) {
    if (statusWindow_ == nullptr || !::IsWindow(statusWindow_))
        return 0;
    return ::SendMessageA(statusWindow_, statusMessage_, reinterpret_cast<WPARAM>(text), static_cast<LPARAM>(param));
}

int CWinThreadExtractDLS::Compile94K() {
    try {
        return job_ != nullptr && job_->job.Compile94K() ? 1 : 0;
    } catch (...) {
        return 0;
    }
}

// Works in the calling thread and returns when the conversion is over. The caller still has to
// close the source handle.
int CWinThreadExtractDLS::Convert(HANDLE source, const char* outputPath, BOOL clip, DWORD blockSizeLimit) {
    if (job_ == nullptr || source == nullptr || source == INVALID_HANDLE_VALUE || outputPath == nullptr)
        return 0;
    try {
        HandleSource bank(source);
        return job_->job.Convert(bank, outputPath, clip != FALSE, blockSizeLimit) ? 1 : 0;
    } catch (...) {
        return 0;
    }
}

void CWinThreadExtractDLS::ClearFiles(const fw::CString& directory) { ClearFiles(directory.c_str()); }

// Needs no job, as the function called is static. A failure is swallowed, since there is no return
// value to carry it.
void CWinThreadExtractDLS::ClearFiles(const char* directory) {
    try {
        toolkit::CompileJob::ClearFiles(directory != nullptr ? directory : "");
    } catch (...) {
    }
}

void CWinThreadExtractDLS::InitXTractBank() {
    if (job_ != nullptr)
        job_->job.ClearFileNames();
}

void CWinThreadExtractDLS::SetFitMemory(DWORD bytes, BOOL makeFit) {
    if (job_ == nullptr)
        return;
    job_->job.Settings().fitMemory = bytes;
    job_->job.Settings().fitWaves = makeFit != FALSE;
}

DWORD CWinThreadExtractDLS::NeededMemory() const {
    if (job_ == nullptr)
        return 0;
    // A larger need is reported as 0xFFFFFFFF; a bare cast would turn 0x100000010 into 16.
    return static_cast<DWORD>(std::min<std::uint64_t>(job_->job.NeededMemory(), 0xFFFFFFFFu));
}

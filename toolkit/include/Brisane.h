// Brisane.dll: the Quadrel Series sound bank toolkit.
// The free functions a list converter uses to parse a ".94l" instrument list and to
// build the instrument and wave indexes of a ".94k" user bank file, the bank
// description object and the bank compiler worker.
//
// The bank description object is plain C++: the toolkit's native build compiles it from
// this header too, where the Win32 parts (every export but the object) are left out.
#pragma once

#include <cstdint>
#include <functional>
#include <list>
#include <string>

#ifdef _WIN32
#include <windows.h>

#include <fw/Objects.h>
#endif

#if !defined(_WIN32)
#define BRISANE_API extern "C"
#define BRISANE_CLASS
#elif defined(BRISANE_BUILD)
#define BRISANE_API extern "C" __declspec(dllexport)
#define BRISANE_CLASS __declspec(dllexport)
#else
#define BRISANE_API extern "C" __declspec(dllimport)
#define BRISANE_CLASS __declspec(dllimport)
#endif

#ifdef _WIN32

// ---- Messages ----------------------------------------------------------------------
// Every message the toolkit has for the user goes through one routine: the shared
// message box with the exclamation icon, unless the program sets a routine of its own.
typedef void (*BRISANEMESSAGEPROC)(const char* text);

// Sets the message routine; null restores the shared message box. Set it at start-up,
// before other threads use the toolkit.
BRISANE_API void SetToolkitMessageRoutine(BRISANEMESSAGEPROC routine);

// ---- DSP library -------------------------------------------------------------------
// Loads the DSP access library named `library` for the toolkit's own use and keeps it
// loaded for the life of the process (freeing a library while the loader tears the
// toolkit down is unsafe). A later call replaces the library kept before. Returns the
// library's module, or null when it could not be loaded.
BRISANE_API HMODULE LoadArdelDll(fw::CString library);

// ---- Instrument list ---------------------------------------------------------------
// One statement of a ".94l" list.
typedef struct SInpLine {
    char name[256];    // the line's name; for a line without one (map header), the text after its keyword
    int named;         // 1 when the line has a name
    int keyword;       // 0 no keyword, 1 "ins" ... 17 "exc" in the list's order; -1 unknown keyword
    int count;         // numbers read (0 to 3, only on a named line)
    long numbers[3];
    int syntaxError;   // 1 when a token started with a comma ("error in .inp" was shown)
} SInpLine;

// Reads the next statement of the list text text[0..size) from *position and moves
// *position past its line. Comments and blank lines are skipped; a line longer than 255
// characters is reported and skipped. Returns 1 when a statement was read, 0 at the end
// of the text or for a null argument.
BRISANE_API int inpget(const char* text, DWORD size, DWORD* position, SInpLine* line);

// ---- Index tables ------------------------------------------------------------------
// Instrument table record (28 bytes).
typedef struct instyp {
    char name[20];   // index form: name blank padded to 13 + "94i", NUL terminated
    DWORD checkSum;
    DWORD offset;    // offset of its ".94I" chunk among the instrument chunks
} instyp;

// Wave table record (44 bytes).
typedef struct pcmtyp {
    char name[20];   // index form: name blank padded to 13 + "wav" or "smp", NUL terminated
    DWORD first;     // first sample used
    DWORD last;      // last sample used
    DWORD checkSum;
    DWORD refCount;
    DWORD width;     // 8 or 16
    DWORD offset;    // offset of its wave chunk among the wave chunks
} pcmtyp;

// Looks an instrument up by name (converted to its index form) in table[0..*count).
// Returns 1 when found with the same check sum, 2 when found with another; otherwise
// appends it with checkSum and offset, increments *count and returns 3 when the new count
// is a multiple of 100 (grow the table by 100 records before the next call), else 0.
// -1: null argument, or a name empty or longer than 13 characters (nothing appended).
BRISANE_API int AddName(const char* name, DWORD checkSum, instyp* table, DWORD* count, DWORD offset);

// Looks a wave up by its index-form name among the records of the same width. Found:
// 2 when the check sums differ, else [first, last] is widened, its reference count goes
// up and 1 is returned. Found only with the other width: a message, then a second
// record. A new record gets reference count 1; returns 3 when the new count is a
// multiple of 200 (grow the table by 200 records), else 0. -1: null argument or a name
// empty or of 20 characters or more.
BRISANE_API int AddPcm(const char* name, DWORD first, DWORD last, DWORD width, DWORD checkSum, pcmtyp* table,
                       DWORD* count, DWORD offset);

// qsort comparison of two pcmtyp records: longer (last - first) first; equal lengths
// compare equal.
BRISANE_API int comppcml(const void* a, const void* b);

// ---- Chunk helpers -----------------------------------------------------------------
// The first occurrence of the bytes of tag in data[0..size), which may hold NUL bytes;
// null when absent or for a null argument.
BRISANE_API const char* tstrstr(const char* data, DWORD size, const char* tag);

// Write the 4 characters of a chunk identifier, or a 32-bit little-endian value, at the
// file's current position. Return 1 when all 4 bytes were written, else 0.
BRISANE_API BOOL PutChunkName(HANDLE file, const char* id);
BRISANE_API BOOL PutLong(HANDLE file, DWORD value);

#endif // _WIN32

// ---- Bank description object (CCompileBanksObject) ---------------------------------
// CCompileBanksObject: the in-memory model of one user bank file (".94k") while the
// bank editor works on it. It keeps the working instrument list as the text file
// "94L.tmp" beside the bank, three lists (instruments, drum-set instruments, waves),
// adds and removes instruments and drum sets, and writes the whole ".94k" back.
//
// The working files live in the bank directory: "94L.tmp" (the list), "94L.old" (the
// list while it is rewritten), "94L.mem" (the list while an instrument is added),
// "94i.tmp" and "smp.tmp" (instrument and wave chunks while a bank is saved); "94k.tmp"
// is the new bank, beside its target, until it is complete. The directory keeps the
// case of the bank path, for file systems that tell cases apart; the map header of the
// list names it lower-cased. Operations return 1 for success and 0 for failure unless
// stated; every message goes through one routine that keeps it in the message buffer
// and shows it with the host (in Brisane.dll the shared message box with the exclamation
// icon).

namespace toolkit {
class ObjectHost;
struct WaveReference;
}

// An instrument assigned to a program, or an instrument used by a drum set (there the
// program and variation are not used). In a drum definition of FillDrumDefinition the
// name is the drum set's, the program the set's and the variation the key.
struct Inst_typ {
    std::string name;  // the instrument file name without its extension
    std::uint16_t program = 0;
    std::uint16_t variation = 0;
    std::uint32_t checkSum = 0;
    std::uint32_t isNew = 0;   // 1: read the instrument file at the next save; 0: copy its chunk
    std::uint32_t offset = 0;  // file offset of its chunk in the last bank written
};

// A wave used by the instruments.
struct Pcm_typ {
    std::string name;  // index form: 13 blank-padded characters + "wav" or "smp"
    std::uint32_t first = 0;
    std::uint32_t last = 0;
    std::uint32_t checkSum = 0;
    std::uint16_t width = 0;  // 8 or 16
    std::uint32_t isNew = 0;  // 1: read the wave file at the next save
    std::uint32_t offset = 0;
    std::uint16_t refCount = 0;  // instrument uses
};

using InstrumentList = std::list<Inst_typ>;
using WaveList = std::list<Pcm_typ>;

class BRISANE_CLASS CCompileBanksObject {
public:
    // Empty lists, no bank, no status window; messages go to the platform's host.
    CCompileBanksObject();
    // The same with another host (tests and tools); the host must outlive the object.
    explicit CCompileBanksObject(toolkit::ObjectHost& host);
    virtual ~CCompileBanksObject();
    CCompileBanksObject(const CCompileBanksObject&) = delete;
    CCompileBanksObject& operator=(const CCompileBanksObject&) = delete;

    // The window that receives progress texts as `message` (wParam: the text, lParam:
    // the number); null for none.
    void SetStatusWindow(void* window, std::uint32_t message);

    // Sends `text` and `param` to the status window and returns its answer, or 1 when
    // there is no status window. 0 means cancel.
    long DisplayMessageAndTestOut(const char* text, std::uint32_t param);

    // Forgets the bank and the status window and frees the lists.
    void InitInternalSndBnk();
    void FreeMemory();

    // The file name of `path`, lower-cased, without its last four characters, padded
    // with blanks to at least 8 characters.
    std::string GetBankName(const std::string& path) const;

    // InitInternalSndBnk, then InitEmpty94KFile.
    int NewEmptyFile(const std::string& path);
    // Creates or truncates `path` as an empty bank and starts its working list with the
    // map header.
    int InitEmpty94KFile(const std::string& path);

    // Loads the bank at `path`; fills in its name (8 characters) and flag byte. An empty
    // file is a new bank named after the file.
    int Read94KFile(const std::string& path, std::string& name, int& flag);

    // MakeSoundBk to `path` when `useOutputPath` is set, else to the bank path.
    int Save94KFile(const std::string& name, int flag, const std::string& path, int useOutputPath);

    // Writes the bank with `name` (cut or padded to 8) and the low byte of `flag` to
    // `outputPath`, or to the bank path when it is null: each instrument file once (the
    // instruments first, then the drum-set instruments not among them), then the waves.
    // New entries are read from their files, the others copied from the bank path. The
    // new file is written under "94k.tmp" beside the target and replaces it only when
    // complete: on failure or cancel the target and the lists are as before. After
    // success the target is the bank path (a working list in another directory moves
    // along) and every entry is an old one. Progress texts 23052 to 23054 go through
    // DisplayMessageAndTestOut.
    int MakeSoundBk(const std::string& name, int flag, const char* outputPath);

    // 1 when the file `fileName` of the bank directory can be opened for reading.
    int CheckIf94IIsOK(const std::string& fileName) const;

    // Inserts an instrument in (program, variation) order; 0, with a message, when that
    // pair is already used.
    int PutIns(const std::string& name, std::uint16_t program, std::uint16_t variation, int isNew);
    // Appends a drum-set instrument unless one of that name is listed; `isNew` set marks
    // it, listed or not, to be read from its file at the next save. Returns 1.
    int PutDrmIns(const std::string& name, int isNew = 0);

    // Unlinks and frees one entry of the instrument, drum-set or wave list; 0 when the
    // entry is in none of them.
    int Delete(const Inst_typ& entry);
    int Delete(const Pcm_typ& entry);

    // No effect. Returns 1.
    int DelBank(std::uint16_t bank);

    // Adds the instrument file `fileName` (at most 15 characters) of the bank directory.
    // `instrument` 1: as program `first`, variation `second` (`third` unused); 0: as the
    // drum set of program `second` on the keys `first` to `third`. Its waves join the
    // wave list. On failure the lists and "94L.tmp" are as before.
    int AddIns(const std::string& fileName, std::uint16_t first, std::uint16_t second, std::uint16_t third,
               int instrument);

    // Appends the drum set "Drm<program>" playing `name` on the keys `lowKey` to
    // `highKey` to the working list, in place of any drum set of that program.
    int AddDrumSetIn94L(const std::string& name, std::uint16_t program, std::uint16_t lowKey,
                        std::uint16_t highKey);

    // Removes the assignment of program `program`, variation `variation` from the list
    // and the lists, and the waves no other instrument uses. Returns 0 when removed, 1
    // when no instrument had that assignment (the list is rewritten unchanged), 2 when
    // the instrument's data cannot be read or held, 3 when the bank's "INSX" is unusable
    // or lacks the instrument, 4 when the bank cannot be opened, 5 when the instrument
    // file cannot be opened, 10 when the list cannot be rewritten.
    int DelIns(std::uint16_t program, std::uint16_t variation);

    // Replaces `result` with one entry per drum key of the list file `listPath`: drum
    // sets newest first, keys ascending. Returns 1, with an empty list when the file
    // cannot be read.
    int FillDrumDefinition(InstrumentList& result, const std::string& listPath);

    // Removes the working files of the object and of the compiler from the bank
    // directory. Returns 1.
    int ClearFiles();

    const InstrumentList& Instruments() const { return instruments_; }
    const InstrumentList& DrumInstruments() const { return drums_; }
    const WaveList& Waves() const { return waves_; }
    const std::string& BankPath() const { return bankPath_; }
    const std::string& BankDirectory() const { return bankDirectory_; }
    // The last message, at most 255 characters.
    const std::string& MessageBuffer() const { return message_; }
    // 1 after a successful save.
    int Saved() const { return saved_; }

private:
    struct SaveJob;

    // The one routine of every message: kept in the message buffer, then shown.
    void Message(const std::string& text) noexcept;
    std::function<void(const std::string&)> Sink();
    template <typename Result, typename Body>
    Result Guard(Result failure, Body&& body) noexcept;
    // Inside a catch block: tells the user what was thrown ("Not enough memory" for an
    // allocation failure).
    void ReportException() noexcept;

    std::string InBankDirectory(const std::string& name) const;
    void SetBank(const std::string& path);
    int StartWorkingList(const std::string& body);
    bool LoadList(const std::string& listPath);

    bool AddInstrument(const std::string& fileName, std::uint16_t first, std::uint16_t second, std::uint16_t third,
                       bool instrument, const std::string& list);
    bool AddWave(const toolkit::WaveReference& reference);
    void InsertWave(Pcm_typ wave);
    int RemoveInstrument(std::uint16_t program, std::uint16_t variation);

    // "94L.tmp" is renamed "94L.old" and read, then written anew; abandoning puts the old
    // list back.
    // `edit` makes the new list from the old one, or refuses (false) to leave it as it was.
    template <typename Edit>
    bool RewriteList(Edit&& edit);
    bool BeginListRewrite(std::string& list);
    bool FinishListRewrite(const std::string& list);
    void AbandonListRewrite() noexcept;
    bool WithoutDrumSets(const std::string& list, std::uint16_t program, std::string& kept);

    long Progress(unsigned id, int number);
    int SaveBank(const std::string& name, int flag, const std::string& target);
    bool StoreInstrument(SaveJob& job, Inst_typ& entry);
    bool StoreWave(SaveJob& job, Pcm_typ& wave);
    bool WriteNewBank(SaveJob& job, const std::string& name, int flag, const std::string& list,
                      std::uint64_t instrumentBytes, const std::string& path);

    toolkit::ObjectHost* host_;
    int saved_ = 0;
    void* statusWindow_ = nullptr;
    std::uint32_t statusMessage_ = 0;
    std::string bankPath_;
    std::string bankDirectory_;
    std::string message_;
    InstrumentList instruments_;
    InstrumentList drums_;
    WaveList waves_;
};

#ifdef _WIN32

// ==== Bank compiler worker =============================================================
// CWinThreadExtractDLS runs one job at a time on a thread of its own: a ".94k" user bank
// compiled into a ".94b" (or, with a ".dls" input, a DLS collection extracted into a
// user bank and compiled). It reports only by messages sent to the caller's windows.
// Messages for the user go through the toolkit's message routine.

class CWinThreadExtractDLS;

// One job, filled by the caller and read by the worker thread. The record and the worker
// must live until threadId is back to 0; the caller frees both after that.
typedef struct SXtractDLSParams {
    UINT failureMessage;    // sent to endWindow when the job failed
    UINT successMessage;    // sent to endWindow when the job succeeded
    HWND endWindow;         // end message: wParam = the output path (valid during the send), lParam = 0
    DWORD optimise;         // 1: share identical tables between the instruments of a page
    DWORD samples;          // 1: copy the wave data and write "SAMP"
    DWORD parameters;       // 1: compile the instruments and write "IMAP", "RLOC", "PARA"
    DWORD blockSizeLimit;   // "PARA" is padded to this many bytes (0: no padding)
    HWND statusWindow;      // receiver of progress texts
    UINT statusMessage;     // progress: wParam = the text (valid during the send); a non-zero answer stops the job
    char inputPath[MAX_PATH];   // ".dls" or ".94k"
    char outputPath[MAX_PATH];  // the ".94b" to produce
    CWinThreadExtractDLS* worker;  // the object that runs the job
    DWORD reserved;         // not interpreted
    volatile DWORD threadId;  // set when the thread starts, 0 once the job has ended
} SXtractDLSParams;

class BRISANE_CLASS CWinThreadExtractDLS {
public:
    // No file names, no windows; samples and parameters on, no sharing, no block size limit.
    CWinThreadExtractDLS();
    ~CWinThreadExtractDLS();
    CWinThreadExtractDLS(const CWinThreadExtractDLS&) = delete;
    CWinThreadExtractDLS& operator=(const CWinThreadExtractDLS&) = delete;

    // Starts a thread on ThreadRun with the record (whose worker is set to this object
    // when null). Stores the thread identifier in the record and returns it; 0 when no
    // thread could be started.
    DWORD Run(SXtractDLSParams* params);
    // The thread procedure: InternalRun of the record's worker.
    static DWORD WINAPI ThreadRun(LPVOID params);
    // The job: applies the record, creates "Report.txt" in the working directory (the job
    // ends without an end message when it cannot), runs the DLS extraction or the compile
    // by the input's extension, sends the end message, sets the record's threadId to 0.
    // Returns 0.
    int InternalRun(SXtractDLSParams* params);

    void SetEndOfCompile(HWND window, UINT successMessage, UINT failureMessage);
    void SetCompileParams(DWORD optimise, DWORD samples, DWORD parameters);
    void SetMaxBlockSize(DWORD limit);
    void SetStatusWindow(HWND window, UINT message);
    // Also sets the working directory: the input's directory, lower-cased, with its backslash.
    void SetFileNames(const char* inputPath, const char* outputPath);

    // Sends the status message with the text's address and `param` to the status window
    // and returns its answer; 0 when there is no such window. Non-zero means stop.
    LRESULT DisplayMessageAndTestOut(const char* text, DWORD param);

    // Compiles the input ".94k" into the output path: no clipping, the block size limit.
    // Returns 1 on success, 0 on failure or stop.
    int Compile94K();
    // Compiles the open ".94k" `source` (the handle stays the caller's) into `outputPath`;
    // `clip` cuts waves longer than 0x3FFF0 samples. Returns 1 on success, 0 on failure
    // or stop.
    int Convert(HANDLE source, const char* outputPath, BOOL clip, DWORD blockSizeLimit);

    // Removes "94L.tmp", "94i.tmp", "smp.tmp" and "Report.txt" from `directory`.
    static void ClearFiles(const fw::CString& directory);
    static void ClearFiles(const char* directory);

    // Resets the job's file names and working directory.
    void InitXTractBank();

    // The card memory a collection's bank must fit, in bytes, for the jobs that follow (0,
    // the default: not checked). With makeFit its waves are changed until it fits (half
    // rate, then 8 bits; the report lists each wave changed); without, a bank too big
    // fails with no message, and NeededMemory tells how much it needs.
    void SetFitMemory(DWORD bytes, BOOL makeFit);
    // After a job that failed for being too big: the card memory its bank needs, in
    // bytes (at most 0xFFFFFFFF); 0 otherwise.
    DWORD NeededMemory() const;

private:
    struct Job;
    Job* job_;  // null when it could not be allocated: every job then fails
    HWND endWindow_;
    UINT successMessage_;
    UINT failureMessage_;
    HWND statusWindow_;
    UINT statusMessage_;
};

#endif // _WIN32

// Brisane.dll: the Quadrel Series sound bank toolkit.
// The free functions a list converter uses to parse a ".94l" instrument list and to
// build the instrument and wave indexes of a ".94k" user bank file.
#pragma once

#include <windows.h>

#ifdef BRISANE_BUILD
#define BRISANE_API extern "C" __declspec(dllexport)
#define BRISANE_CLASS __declspec(dllexport)
#else
#define BRISANE_API extern "C" __declspec(dllimport)
#define BRISANE_CLASS __declspec(dllimport)
#endif

// ---- Messages ----------------------------------------------------------------------
// Every message the toolkit has for the user goes through one routine: the shared
// message box with the exclamation icon, unless the program sets a routine of its own.
typedef void (*BRISANEMESSAGEPROC)(const char* text);

// Sets the message routine; null restores the shared message box. Set it at start-up,
// before other threads use the toolkit.
BRISANE_API void SetToolkitMessageRoutine(BRISANEMESSAGEPROC routine);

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

// ---- Bank description object (CCompileBanksObject) ---------------------------------
// The bank editor's model of one ".94k" user bank file: CCompileBanksObject, an exported
// class, with its instrument entries (Inst_typ) and wave entries (Pcm_typ). Each
// operation, its arguments and its status codes are described in the class header.
// Its messages are shown in the shared message box with the exclamation icon.
#include "../object/CompileBanksObject.h"
// ---- End of the bank description object --------------------------------------------

// ==== Bank compiler worker =============================================================
// CWinThreadExtractDLS runs one job at a time on a thread of its own: a ".94k" user bank
// compiled into a ".94b" (or, with a ".dls" input, a DLS collection extracted into a
// user bank and compiled). It reports only by messages sent to the caller's windows.
// Messages for the user go through the toolkit's message routine.
#include <fw/Objects.h>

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

private:
    struct Job;
    Job* job_;  // null when it could not be allocated: every job then fails
    HWND endWindow_;
    UINT successMessage_;
    UINT failureMessage_;
    HWND statusWindow_;
    UINT statusMessage_;
};

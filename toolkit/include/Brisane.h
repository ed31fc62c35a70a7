// Brisane.dll: the Quadrel Series sound bank toolkit.
// The free functions a list converter uses to parse a ".94l" instrument list and to
// build the instrument and wave indexes of a ".94k" user bank file.
#pragma once

#include <windows.h>

#ifdef BRISANE_BUILD
#define BRISANE_API extern "C" __declspec(dllexport)
#else
#define BRISANE_API extern "C" __declspec(dllimport)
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

// Pendrel.dll: the DSP access library of the Quadrel Series card, the only code that
// talks to the card's driver. Programs bind it at run time by export name; each export
// has a function-pointer type for GetProcAddress.
//
// Card memory is an array of 16-bit words. A DSP address is a 32-bit word index: the high
// half is the page (64K words), the low half the offset in it. Counts are in words,
// except command data, which is in bytes. Results are 16-bit statuses, 0 for success,
// unless told otherwise.
#pragma once

#include <windows.h>

#ifdef PENDREL_BUILD
#define PENDREL_API extern "C" __declspec(dllexport)
#else
#define PENDREL_API extern "C" __declspec(dllimport)
#endif

// ---- Block transfers and the memory map address -------------------------------------

// Writes `count` words (at most 0x8000) from `source` at page:offset. A write crossing
// the page end is split at it. `reserved` is ignored. Returns 0 done (also for count 0);
// 1 page not below the card's page count, count above 0x8000, the second page of a split
// write beyond memory (the first part stays written) or no source; 2 reading the memory
// size word failed; 3 a write request failed 10 times.
PENDREL_API WORD DownLoad(const WORD* source, WORD page, WORD offset, WORD count, DWORD reserved);
typedef WORD (*PFN_DownLoad)(const WORD*, WORD, WORD, WORD, DWORD);

// Reads `count` words (at most 0x8000) at page:offset into `destination`. Returns 0 done
// (also for count 0); 1 count above 0x8000 or no destination; 2 the read would cross the
// page end; 3 the read request failed 10 times.
PENDREL_API WORD UpLoad(WORD* destination, WORD page, WORD offset, WORD count);
typedef WORD (*PFN_UpLoad)(WORD*, WORD, WORD, WORD);

// DownLoad at a DSP address. Returns 2 when address + count is above 0x7FFFFFFF, else
// DownLoad's result.
PENDREL_API WORD memWrite(const WORD* source, DWORD address, WORD count);
typedef WORD (*PFN_memWrite)(const WORD*, DWORD, WORD);

// UpLoad at a DSP address. Returns 2 when address + count is above 0x7FFFFFFF, else
// UpLoad's result.
PENDREL_API WORD memRead(WORD* destination, DWORD address, WORD count);
typedef WORD (*PFN_memRead)(WORD*, DWORD, WORD);

// The DSP address of the memory map table; 0xFFFFFFFF when the request fails.
PENDREL_API DWORD memGetMapAddress(void);
PENDREL_API DWORD GetMemMapAddress(void);
typedef DWORD (*PFN_memGetMapAddress)(void);
typedef DWORD (*PFN_GetMemMapAddress)(void);

// Moves the memory map table's address. Returns 0 done, 1 the request failed.
PENDREL_API WORD memSetMapAddress(DWORD address);
PENDREL_API WORD SetMemMapAddress(DWORD address);
typedef WORD (*PFN_memSetMapAddress)(DWORD);
typedef WORD (*PFN_SetMemMapAddress)(DWORD);

// ---- Memory map and blocks ------------------------------------------------------------
// memAlloc, memFree, bankLoad, bankUnload and bankSetPriority each change the card's
// tables as one step for every process of the session: an operation waits for another
// process's one on the same card, and fails as its description says when that one holds
// the tables for more than 30 seconds.

// Allocates a block of `size` words of block `type` in free card memory and writes the
// map back. Sample data (type low byte 0x11) may have 0x40000 words, static waves (0x30)
// any size, other types 0x10000. Returns the block's DSP address, or 0 when it is too
// big or empty, the type is a map marker (0 memory size, 1 free, 0xFFFF end), it does
// not fit, the map has no room for its entries, or the map cannot be read or written.
// Every block gets a map entry of its own, also beside a block of its type, so freeing
// one never frees another.
PENDREL_API DWORD memAlloc(DWORD size, WORD type);
typedef DWORD (*PFN_memAlloc)(DWORD, WORD);

// Frees the block starting at `address`, merging it with free neighbours. Returns 0
// freed; 5 the map could not be read; 3 no block starts there, or it is system reserved
// (types 2, 0x82), one of the card's own tables (3 the memory map, 4 the MIDI mapping
// table, 5 its extension) or the control table (6); 1 writing the map back failed.
PENDREL_API WORD memFree(DWORD address);
typedef WORD (*PFN_memFree)(DWORD);

// Reads the synthesizer's control table: the byte of control `index` (0-127), or all
// 128 bytes for 0xFF. Returns 0 done; 7 index above 127 and not 0xFF, or no destination;
// 5 the map address or a read failed; 6 the map has no control table.
PENDREL_API WORD genControlRead(BYTE* destination, BYTE index);
typedef WORD (*PFN_genControlRead)(BYTE*, BYTE);

// ---- Banks ------------------------------------------------------------------------------

// The card holds up to 8 banks, each in a slot 0-7 with a priority 0-127. Where several
// banks define the same program and variation (or drum set), the highest priority sounds
// and the others wait in the MIDI mapping table's backup lists.

// Asks the driver to load a compiled bank file (ANSI path, short form, at most 259
// characters), which it places in a free slot. Returns the driver's answer, the slot
// 0-7; any value above 7 is a failure (0xFFFF when the path cannot be converted or the
// request itself fails).
PENDREL_API WORD bankLoad(const char* path);
typedef WORD (*PFN_bankLoad)(const char* path);

#pragma pack(push, 1)
// One loaded bank in the capabilities record (28 bytes).
typedef struct {
    char name[8];        // the bank's internal name, not terminated
    char terminator;     // 0
    BYTE unset[3];       // not written
    DWORD priority;      // 0-127; -1 in an empty record
    DWORD size;          // bytes of the bank's parameter and sample blocks; -1 when empty
    DWORD slot;          // 0-7; -1 when empty
    BYTE reserved[4];    // not written
} SBankRecord;

// What bankGetCaps fills (236 bytes).
typedef struct {
    DWORD soundMemory;   // bytes: free blocks and blocks of types 0x10 to 0x7F (low byte)
    DWORD freeMemory;    // bytes of free blocks
    DWORD banks;         // number n of loaded banks
    SBankRecord bank[8]; // 0 to n - 1: the loaded banks in slot order; then empty records
} SBankCaps;
#pragma pack(pop)

// Fills `caps` from the card's memory map and bank table; a slot counts as loaded when
// the first four characters of its name are not all zero. Returns 0 filled; 1 no record
// or the map could not be read (the header fields are then -1, every record empty).
PENDREL_API WORD bankGetCaps(SBankCaps* caps);
typedef WORD (*PFN_bankGetCaps)(SBankCaps*);

// Unloads the bank of `slot` 0-7, or of every slot whose name is not empty for 0xFFFF:
// frees its blocks, clears its name (its priority stays), hands its programs and drum
// sets to the best backups and shrinks the MIDI mapping table. Returns 0 unloaded; 1 on a
// slot above 7, a slot without blocks, an inconsistent table or a failed transfer (a
// transfer failing after the first write leaves the card partly updated).
PENDREL_API WORD bankUnload(WORD slot);
typedef WORD (*PFN_bankUnload)(WORD);

// Gives `slot` 0-7 (loaded or not) the priority 0-127, then swaps each program and drum
// set with its best backup where the backup's slot now has a strictly higher priority.
// Returns 0 done; 1 on a slot above 7, a priority above 127, an inconsistent table or a
// failed transfer. The memory map is not written.
PENDREL_API WORD bankSetPriority(WORD slot, WORD priority);
typedef WORD (*PFN_bankSetPriority)(WORD, WORD);

// ---- Firmware -----------------------------------------------------------------------------

// Loads a firmware file (ANSI path, at most 259 characters) into the DSP: the bootstrap
// program, the image length, the image after the file's 512-word header in 0x2000-word
// pieces, and the end. Returns 0 loaded; 8 the file cannot be opened; 1 reading it or a
// request failed (a failed request shows "Ioctl failed with code %ld\n").
PENDREL_API WORD memLoadFirmware(const char* path);
typedef WORD (*PFN_memLoadFirmware)(const char*);

// ---- Synthesizer commands and wave channels -------------------------------------------
// A failed request shows "Ioctl failed with code %ld\n" with the system error code in a
// warning box and returns 1; refused arguments return their code and send nothing.

// Sends a synthesizer command (control number) with `length` data bytes. Returns 0 done,
// 1 the request failed or data is missing for a non-zero length.
PENDREL_API WORD mpuMessage(WORD command, const BYTE* data, WORD length);
typedef WORD (*PFN_mpuMessage)(WORD, const BYTE*, WORD);

// The same with one extra 8-bit value.
PENDREL_API WORD mpuMessageAc(WORD command, const BYTE* data, WORD length, BYTE extra);
typedef WORD (*PFN_mpuMessageAc)(WORD, const BYTE*, WORD, BYTE);

// Command 0x30 with the value's low byte. Returns 0 done, 1 failed.
PENDREL_API WORD WideEffect(WORD value);
PENDREL_API WORD surroundSetVolume(WORD value);
typedef WORD (*PFN_WideEffect)(WORD);
typedef WORD (*PFN_surroundSetVolume)(WORD);

// Equalizer band 0-3 of side 0 (both: left then right), 1 (left, command 0x10 + band) or
// 2 (right, 0x14 + band), the value's low byte as data. Returns 0 done (also for a band
// above 3 or a side above 2: nothing is sent), 1 a command failed (the right one of
// side 0 is then not sent).
PENDREL_API WORD Equalizer(WORD value, WORD band, WORD side);
PENDREL_API WORD equalizerSetBand(WORD band, WORD side, WORD value);
typedef WORD (*PFN_Equalizer)(WORD, WORD, WORD);
typedef WORD (*PFN_equalizerSetBand)(WORD, WORD, WORD);

// Main and auxiliary volume of wave channel 0-7. Returns 0 done, 1 channel above 7 or
// the request failed.
PENDREL_API WORD waveSetMainVolume(WORD channel, WORD left, WORD right);
PENDREL_API WORD waveSetAuxVolume(WORD channel, WORD left, WORD right);
typedef WORD (*PFN_waveSetMainVolume)(WORD, WORD, WORD);
typedef WORD (*PFN_waveSetAuxVolume)(WORD, WORD, WORD);

// Pitch of wave channel 0-7. Returns 0 done, 1 channel above 7 or the request failed.
PENDREL_API WORD waveSetPitch(WORD channel, WORD pitch);
typedef WORD (*PFN_waveSetPitch)(WORD, WORD);

// Filter 0x4A or 0x4B of wave channel 0-7. Returns 0 done; 1 another kind, or the
// request failed; 2 channel above 7.
PENDREL_API WORD waveSetFilter(WORD channel, WORD kind, WORD value);
typedef WORD (*PFN_waveSetFilter)(WORD, WORD, WORD);

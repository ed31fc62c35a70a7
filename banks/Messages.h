// Window messages of the bank manager. Values are part of its interface: other
// processes send UM_LOADBANK, UM_EMPTYMEMORY and UM_HARDRESET to the main window.
#pragma once

#include <windows.h>

// Worker done: wParam the slot (bank load) or 0 (RMI split); lParam 0.
#define UM_WORKERDONE (WM_USER + 1)
// RMI split failed: wParam 0, lParam 0.
#define UM_WORKERFAILED (WM_USER + 2)
// Load a bank file: wParam 0 between instances (path in "dllmemfilemap"), else a pointer
// to the path; lParam the priority, -1 = none.
#define UM_LOADBANK (WM_USER + 8)
// Empty the card's sound memory: wParam 0, lParam 0.
#define UM_EMPTYMEMORY (WM_USER + 9)
// The card's memory changed: wParam 0, lParam 0 (posted).
#define UM_MEMORYCHANGED (WM_USER + 11)
// Hard reset with confirmation: wParam 0, lParam 0.
#define UM_HARDRESET (WM_USER + 13)
// A patch chosen in the memory view: wParam, lParam as the memory view gives them (posted).
#define UM_SELECTPATCH (WM_USER + 15)
// A guarded DSP call: wParam 1 about to run, 2 ended; lParam 0.
#define UM_DSPCALL (WM_USER + 16)
// A list conversion ended: wParam 1 done, 0 failed; lParam 0 (sent to the Bank Compiler page).
#define UM_CONVERTDONE (WM_USER + 50)
// A MIDI event to play: wParam, lParam as the memory view gives them.
#define UM_PLAYEVENT (WM_USER + 50)

// Toolkit job messages of dialog 186.
#define UM_DLSDONE 1078
#define UM_DLSFAILED 1079
#define UM_DLSPROGRESS 1080

// The shared block a second instance hands its path over in.
constexpr const char* kHandOffBlockName = "dllmemfilemap";
constexpr DWORD kHandOffBlockSize = 4096;

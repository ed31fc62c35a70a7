// Window messages of the effects console's main sheet and pages (WM_USER based).
#pragma once

#include <windows.h>

// Send groups of the current preset to the DSP: wParam 0 all, 1 surround, 2 equalizer,
// 3 buses, 4 effects, 5 the check boxes only; lParam 0.
#define UM_APPLYPRESET (WM_USER + 1)
// Status fields: wParam the number text ("%03d :"), lParam the name; both C strings.
#define UM_SETPRESETTITLE (WM_USER + 2)
// Save button and status fields: wParam 1 enabled look, 0 disabled; lParam 0.
#define UM_ENABLESAVE (WM_USER + 3)
// Modified mark: wParam 1 modified, 0 saved or discarded; lParam 0.
#define UM_PRESETMODIFIED (WM_USER + 4)
// Ask-if-modified guard: wParam 0, lParam 0; result non-zero = go on.
#define UM_ASKSAVEMODIFIED (WM_USER + 5)
// Save the current preset: wParam 0, lParam 0.
#define UM_SAVEPRESET (WM_USER + 6)
// A wave output buffer has finished: wParam the output handle, lParam 0 (posted).
#define UM_WAVEDONE (WM_USER + 7)
// Make a page active: wParam the page index, lParam 0.
#define UM_SETACTIVEPAGE (WM_USER + 10)
// The Surround page's joystick has gone (posted by its capture); wParam 0, lParam 0.
#define UM_JOYSTICKLOST (WM_USER + 19)
// Dock or undock the bus dialog: wParam 1 show, 2 hide; lParam 0.
#define UM_SHOWBUSDIALOG (WM_USER + 18)

// Resource identifiers of QuadrelManager.exe.
#pragma once

// Icons
#define IDI_MANAGER 137  // the program, its notification icon and the "Exit" button
#define IDI_PROGRAM 138  // buttons whose own icon cannot be loaded
#define IDI_SUBMENU 139
#define IDI_ABOUT 141

// Bitmaps
#define IDB_STRIP 149

// Button bar
#define IDD_BUTTON_BAR 102
#define IDC_STATIC_STRIP 1001

// Configuration menu and its restart dialogs (no command offers them yet)
#define IDM_CONFIGURATION 138
#define ID_MODE_OCTAVO 32773
#define ID_MODE_MULTIMEDIA 32774
#define IDD_RESTART_OCTAVO 140
#define IDD_RESTART_MULTIMEDIA 141
#define IDC_STATIC_RESTART_TEXT 1002

// Strings
#define IDS_APP_TITLE 2
#define IDS_DSP_LOAD_FAILED 32891
#define IDS_SWITCH_TO_OCTAVO 32892
#define IDS_SWITCH_TO_MULTIMEDIA 32893
#define IDS_MODE_AFTER_RESTART 32894
#define IDS_RESTART_NOW 32895
#define IDS_CLOSE_PROGRAMS_FIRST 32896
#define IDS_MODE_NOT_CHANGED 32897
#define IDS_RESTART_FAILED 32898
#define IDS_MODE_NEXT_RESTART 32899
#define IDS_EMPTY_BUTTON_LIST 32902
#define IDS_EXIT_WARNING 32903
#define IDS_EXIT_TIP 32904
#define IDS_LAUNCH_FAILED 32905

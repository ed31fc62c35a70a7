// Lumora.dll: the shared services of the Quadrel Series programs.
// Registry settings, user-interface language and resource loading, the application
// exclusion service, the DSP port test, the message box and the about box.
#pragma once

#include <windows.h>

#include <fw/Objects.h>

#ifdef LUMORA_BUILD
#define LUMORA_API extern "C" __declspec(dllexport)
#else
#define LUMORA_API extern "C" __declspec(dllimport)
#endif

// ---- Registry profile store --------------------------------------------------------
// Values live under HKEY_LOCAL_MACHINE, at <root>\<section>. The root is the explicit
// root when it is given and not empty (null counts as empty), else the process-wide
// settings root. A null or empty section names the root key itself. Key paths longer
// than 2047 characters are refused.

// Replaces the process-wide settings root (set once at start-up, before other threads).
LUMORA_API void SetRegRootLocation(const char* root);

// Reads a string value. size: in, the destination size in bytes; out, the bytes read, or
// 0 when the default was used. Returns 1 when the value was read, 0 when the default
// (or "" for a null default) was copied, cut to fit. A size of 0 (or no destination)
// returns 0 with size 0 and writes nothing.
LUMORA_API BOOL GetRegPrivateProfileString(const char* section, const char* name, const char* defaultText,
                                           char* dest, DWORD* size, const char* root);

// Reads a value of exactly 4 bytes, whatever its stored type. Returns 1 when read, else 0
// with the default stored in *value.
LUMORA_API BOOL GetRegPrivateProfileDWORD(const char* section, const char* name, DWORD defaultValue,
                                          DWORD* value, const char* root);

// Reads raw bytes; size as for strings. Returns the number of bytes read, 0 on failure.
LUMORA_API DWORD GetRegPrivateProfileBinaryData(const char* section, const char* name, void* dest,
                                                DWORD* size, const char* root);

// Write a string (with its NUL) or a 32-bit value, creating missing keys along the path
// with the class "MEDIA". Failures are silent: both always return 1.
LUMORA_API BOOL WriteRegPrivateProfileString(const char* section, const char* name, const char* text,
                                             const char* root);
LUMORA_API BOOL WriteRegPrivateProfileDWORD(const char* section, const char* name, DWORD value,
                                            const char* root);

// Fills security attributes around a descriptor built in the caller's storage with the
// given access list. Returns 1, or 0 when the descriptor could not be initialised, given
// its access list or validated.
LUMORA_API BOOL SetMySecurityAttributes(SECURITY_ATTRIBUTES* attributes, BOOL inherit,
                                        SECURITY_DESCRIPTOR* descriptor, BOOL aclPresent, PACL acl,
                                        BOOL aclDefaulted);

// ---- Language and resource loading -------------------------------------------------
// The six interface languages. Texts and menus come from the resource module in the
// current language, falling back to US English.
enum : LANGID {
    LANG_ID_ENGLISH_US = 0x409,
    LANG_ID_GERMAN = 0x407,
    LANG_ID_SPANISH = 0x40A,
    LANG_ID_FRENCH = 0x40C,
    LANG_ID_ITALIAN = 0x410,
    LANG_ID_DUTCH = 0x413,
};

// Chooses the current language from the user's default language identifier and
// returns that identifier.
LUMORA_API LANGID InitAppLanguage(void);

// The same choice from a given user language identifier; for tests and tools that must
// act as another user would. Returns the chosen interface language.
LUMORA_API LANGID InitAppLanguageFrom(LANGID userLanguage);

LUMORA_API LANGID GetCurrentLangId(void);

// Sets the module whose resources hold the texts and menus. Returns 1.
LUMORA_API BOOL SetHInstance(HINSTANCE module);

// Loads text `id` into a 2048-byte buffer in the ANSI code page, cut at 2047 characters;
// "" when neither language has it. Returns 1.
LUMORA_API BOOL LoadStringTableW32(char* dest, UINT id);

// Loads text `id` and formats it printf-style with the arguments that follow; the text is
// "" when missing. Returns `text`.
LUMORA_API fw::CString& LoadStringTableMFC(fw::CString& text, UINT id, ...);

// Loads menu `id` and attaches it to `menu` (its previous menu is destroyed). Returns 1,
// or 0 when the menu exists in neither language.
LUMORA_API BOOL LoadpMenu(fw::CMenu* menu, UINT id);

// Creates the first installed font of the face, its width and height divided by
// `divisor` unless that is 0, and attaches it. Returns 1, or 0 when the face is absent.
LUMORA_API BOOL FindFont(fw::CFont* font, const char* face, double divisor);

// ---- Application exclusion service -------------------------------------------------
// Application identifiers: 1 bank manager, 2 Caldery, 4 Octavo, 8 effects console,
// 16 Mirelle, 32 taskbar manager, 255 any other; 18 and 20 stand for the card's wave
// playback and recording ports. The product key "SOFTWARE\Torvane Corporation\Quadrel
// Series" holds "No Protection" (non-zero: the service is off) and "Driver Name" (the
// installable driver that keeps the register, "Ondrix" by default).

// Registers `id` with the driver. When the driver refuses and `explain` is non-zero, the
// conflict dialog tells why and may let the user ignore the refusal. Returns 0xFFFF when
// the program may run (also when the user chose "Ignore" or the service is off), 0xFFFD
// when the driver could not be opened (after telling the user), else the refusal code.
LUMORA_API UINT ApplicationProtectionRegister(UINT id, UINT explain);

// Unregisters `id`. Returns the driver's answer, 0 when the driver could not be opened,
// 0xFFFF when the service is off. `unused` is ignored.
LUMORA_API UINT ApplicationProtectionUnregister(UINT id, UINT unused);

// ---- DSP port test -------------------------------------------------------------------
// Checks that the card's wave ports are free before a disturbing operation. Mode non-zero
// asks the exclusion service (ids 18 and 20); mode 0 opens every system wave device whose
// name contains the wave output or input sub-name with a 44.1 kHz 16-bit mono format
// (only when tryOpen is set) and counts the matching output devices into *outputs. The
// MIDI sub-names are unused. *reserved is set to 0 in mode 0. When ports are busy the
// user is asked to Abort, Retry (the whole test again) or Ignore.
// Returns 1 to go ahead, 0 to give up.
LUMORA_API BOOL TestDSPPorts(fw::CString waveOut, fw::CString waveIn, fw::CString midiOut, fw::CString midiIn,
                             BOOL tryOpen, DWORD* outputs, DWORD* reserved, DWORD mode);

// ---- Shared message box and about box ------------------------------------------------

// Shows `text` in the suite's message box with the caption and icon of application `id`
// and the buttons of `style` (0 OK, 1 OK/Cancel, 2 Abort/Retry/Ignore, 3 Yes/No/Cancel,
// 4 Yes/No, 5 Retry/Cancel, compared whole: anything else is OK). `help` is unused.
// Returns the button's result (IDOK 1 ... IDNO 7), 2 when closed without a button, -1
// when the box could not be shown.
LUMORA_API int CustomAfxMessageBox(UINT id, fw::CString text, UINT style, UINT help);

// Shows the about box of application `id` with the version record of the resource
// module (see SetHInstance). Flags bit 0 adds the credit line, for id 1 only. The web
// address and the credit line are the product key's "Web Address" and "Credit Line"
// values, else the library's own texts. Returns 1 when shown, 0 for an unknown id.
LUMORA_API BOOL DisplayAboutBox(UINT id, UINT flags);

// ---- Test seams (for tests only; the programs never call these) ----------------------

// Replaces the product key for this process ("" or null: the real one), so tests can
// set "No Protection", "Driver Name" and the about box values without touching the
// settings of other programs.
LUMORA_API void SetProductKeyForTests(const char* key);

// Answers for the library's dialogs, used in turn: a control id is clicked (a hidden or
// disabled one is refused and the dialog gets the close command instead), 0 is the
// window's close command, LUMORA_ANSWER_CLICK_BOX a click on the box outside its
// controls. Once the answers run out, every dialog gets the close command. A null list
// turns the script off. Setting a script clears the records of dialogs shown.
#define LUMORA_ANSWER_CLOSE 0u
#define LUMORA_ANSWER_CLICK_BOX 0x10000u
LUMORA_API void ScriptDialogAnswers(const UINT* answers, UINT count);

#define LUMORA_MAX_SHOWN_CONTROLS 8

typedef struct {
    UINT id;
    BOOL visible;
    char text[2048];
} LUMORA_SHOWN_CONTROL;

// What a dialog showed while a script ran.
typedef struct {
    UINT dialog;         // template: 4096 conflict, 4097 about box, 4098 message box
    char caption[256];
    UINT style;          // message box: the style asked for
    UINT icon;           // message box: the icon resource shown, 0 for none
    BOOL animating;      // conflict dialog: the animation was playing
    UINT answersUsed;    // scripted answers taken
    BOOL refused;        // an answer named a control that could not be clicked
    HWND owner;          // the window it belonged to
    int result;          // what the dialog ended with
    UINT controlCount;
    LUMORA_SHOWN_CONTROL controls[LUMORA_MAX_SHOWN_CONTROLS];
} LUMORA_SHOWN_DIALOG;

LUMORA_API UINT GetShownDialogCount(void);
// Copies record `index` (0 is the first dialog shown). Returns 0 when there is none.
LUMORA_API BOOL GetShownDialog(UINT index, LUMORA_SHOWN_DIALOG* shown);

// Replaces the system's wave devices for the port test's mode 0 (null: the real ones).
// `probes`, when given, counts the devices the test tried to open.
typedef struct {
    const char* name;
    BOOL input;
    BOOL opens;  // whether opening it succeeds
} LUMORA_WAVE_DEVICE;
LUMORA_API void SetWaveDevicesForTests(const LUMORA_WAVE_DEVICE* devices, UINT count, unsigned* probes);

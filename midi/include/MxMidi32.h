// MxMidi32.dll: MIDI In and MIDI Out ports over the device view's lists: the system's
// MIDI devices (winmm), then the virtual card's own ports "Ardel 9407, Midi Out" and
// "Ardel 9407, Midi In" when a card answers on its pipe. Programs link it at load time.
//
// Device indexes count from 0 in that list. The list is read again by GetNumOutDevices
// and GetNumInDevices (and on first use); descriptions and opens use the list of the
// last count, so a menu built from a count stays right.
//
// Results: 0 for success, else one of the MXMIDI_ERR codes, all at most 32; an open
// returns its port, a value above 32. Every call is safe from any thread.
#pragma once

#include <windows.h>

#ifdef MXMIDI_BUILD
#define MXMIDI_API extern "C" __declspec(dllexport)
#else
#define MXMIDI_API extern "C" __declspec(dllimport)
#endif

// The unit of everything sent and received: 8 bytes.
typedef struct MidiEvent {
    DWORD time;   // milliseconds; MXMIDI_AT_ONCE on output means now
    BYTE status;  // a status byte: running status is not used
    BYTE data1;
    BYTE data2;   // 0 when the message has fewer data bytes
    BYTE spare;
} MidiEvent;

#ifdef __cplusplus
static_assert(sizeof(MidiEvent) == 8, "MidiEvent is 8 bytes");
#endif

#define MXMIDI_AT_ONCE 0xFFFFFFFFu

// Posted to an input port's notification window when events wait to be read, and when
// the input's device went away; wParam is the port. It is posted again only after
// GetMidiIn has found nothing waiting (MXMIDI_ERR_EMPTY or MXMIDI_ERR_DEVICE).
#define MM_MXMIDI_INPUT 0x3C3

typedef DWORD MXPORT;  // an open port: above 32

#define MXMIDI_OK 0
#define MXMIDI_ERR_BADDEVICE 1  // no device with that index in the list
#define MXMIDI_ERR_BUSY 2       // another opener holds the device
#define MXMIDI_ERR_BADPORT 3    // not an open port of that direction
#define MXMIDI_ERR_PARAM 4      // a null pointer, an empty buffer, or not a short MIDI message
#define MXMIDI_ERR_DEVICE 5     // the device failed: the card went away, the system's driver refused
#define MXMIDI_ERR_EMPTY 6      // GetMidiIn: no event waits
#define MXMIDI_ERR_MEMORY 7     // out of memory

// ---- Devices ------------------------------------------------------------------------

// The number of output (input) devices; reads the device list again.
MXMIDI_API int GetNumOutDevices(void);
MXMIDI_API int GetNumInDevices(void);

// Copies the device's name into `text` (`size` bytes with the terminating NUL; a longer
// name is cut). Returns 0, MXMIDI_ERR_BADDEVICE, or MXMIDI_ERR_PARAM for no buffer.
MXMIDI_API int GetMidiOutDescription(int device, char* text, int size);
MXMIDI_API int GetMidiInDescription(int device, char* text, int size);

// ---- MIDI Out -----------------------------------------------------------------------

// Opens output device `device`. `window` and `flags` (the suite passes 0x13320) are kept
// with the port, `reserved` is 0; output sends no notifications. Returns the port (above
// 32), or MXMIDI_ERR_BADDEVICE, MXMIDI_ERR_BUSY, MXMIDI_ERR_DEVICE, MXMIDI_ERR_MEMORY.
MXMIDI_API MXPORT OpenMidiOut(HWND window, int device, DWORD reserved, DWORD flags);

// Sends one short message at once (the time stamp travels with it to the card's MIDI
// journal; no event is held back). Returns 0 sent; MXMIDI_ERR_BADPORT; MXMIDI_ERR_PARAM
// for no event or not a short message (system exclusive included); MXMIDI_ERR_DEVICE
// when the device failed. To the card, events go out without waiting for its answer: a
// refusal comes back from the next call on the port.
MXMIDI_API int PutMidiOut(MXPORT port, const MidiEvent* event);
// Sends `count` events in order, as many PutMidiOut calls would, but to the card in one
// request: the way to pass on a burst. Every event is checked first; when one is not a
// short message the result is MXMIDI_ERR_PARAM and none is sent. A count of 0 sends
// nothing and gives 0. Other results as for PutMidiOut.
MXMIDI_API int PutMidiOutEvents(MXPORT port, const MidiEvent* events, int count);

// Ends every sounding note. Returns 0, MXMIDI_ERR_BADPORT or MXMIDI_ERR_DEVICE.
MXMIDI_API int ResetMidiOut(MXPORT port);
// Returns once everything sent has reached the device. 0, MXMIDI_ERR_BADPORT or
// MXMIDI_ERR_DEVICE (a refusal of something sent earlier).
MXMIDI_API int FlushMidiOut(MXPORT port);
// Closes the port; the number is no longer a port afterwards, even when the device
// reported a failure. 0, MXMIDI_ERR_BADPORT or MXMIDI_ERR_DEVICE.
MXMIDI_API int CloseMidiOut(MXPORT port);

// ---- MIDI In ------------------------------------------------------------------------

// Opens input device `device`; events are queued only after StartMidiIn, and the
// window is told with MM_MXMIDI_INPUT. Results as for OpenMidiOut.
MXMIDI_API MXPORT OpenMidiIn(HWND window, int device, DWORD reserved, DWORD flags);
// Starting clears the queue and the clock: time stamps are milliseconds since the start.
// Stopping drops what waits. 0, MXMIDI_ERR_BADPORT or MXMIDI_ERR_DEVICE (starting an
// input whose device went away gives MXMIDI_ERR_DEVICE).
MXMIDI_API int StartMidiIn(MXPORT port);
MXMIDI_API int StopMidiIn(MXPORT port);
MXMIDI_API int CloseMidiIn(MXPORT port);

// Takes the oldest waiting event. Returns 0 with `event` filled, MXMIDI_ERR_EMPTY when
// none waits and more may come, MXMIDI_ERR_BADPORT or MXMIDI_ERR_PARAM. When the
// input's device went away (the card stopped) the window is told, the events that
// waited are still handed out, and then the answer is MXMIDI_ERR_DEVICE: nothing more
// will arrive and the port is only good for closing. A card port reports its end; the
// system's devices (winmm) give no sign of one. At most 65536 events wait; more
// arriving before they are read are dropped.
MXMIDI_API int GetMidiIn(MXPORT port, MidiEvent* event);

// ---- Test only ----------------------------------------------------------------------

// Replaces the system's output (`kind` 0) or input (`kind` 1) devices with the names in
// `names`, a list of NUL-terminated names ended by an empty one; NULL gives the system's
// back. The virtual card's ports still follow. An output opened on such a device takes
// every event and plays nothing; an input never receives. Returns 0 or MXMIDI_ERR_PARAM.
MXMIDI_API int MxMidiSetTestDevices(int kind, const char* names);

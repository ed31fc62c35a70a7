// What the Memory Explorer page's MIDI panel decides without a window: note names, the
// on-screen keyboard's keys and scrolling, the check before a played event, the events
// a send puts out, and what becomes of MIDI In traffic.
#pragma once

#include <cstdint>
#include <functional>
#include <string>
#include <vector>

namespace tessaly {

constexpr int kKeyboardNotes = 128;
constexpr int kWhiteKeys = 75;
constexpr int kVisibleWhiteKeys = 13;
constexpr int kPreviewNote = 60;

// "%s%d" with the name of note % 12 and the octave note / 12 - 2: note 60 is "C3".
std::string NoteName(int note);

// Whether a note is on a white key, the white key index of a white note, the note of a
// white key index (-1 outside the keyboard).
bool IsWhiteNote(int note);
int WhiteIndexOf(int note);
int NoteOfWhite(int whiteIndex);

// The keyboard as shown: 13 white keys of `keyWidth` pixels from white key `firstWhite`,
// black keys over the upper three fifths of its height.
struct SKeyboardView {
    int keyWidth = 1;
    int height = 1;
    int firstWhite = 25;
    // The note under a point of the control, -1 for none.
    int NoteAt(int x, int y) const;
    // The key's left and right pixel edges in the control (may lie outside it).
    void KeyEdges(int note, int& left, int& right) const;
};

// The scroll rule of a drag: f(w) = 12 (w div 7) + 2 (w mod 7) + (1 when w mod 7 is at most
// 3) - 7. A drag right may scroll while f(firstWhite + keyWidth) stays below 130; a drag
// left while the first white key is above 4.
int ScrollLimitValue(int w);
bool CanScrollRight(int firstWhite, int keyWidth);
bool CanScrollLeft(int firstWhite);
// The scroll bar's range: 8 to 75 minus the key width; its position is firstWhite + 4.
int ScrollMaximum(int keyWidth);

// One short MIDI message as the panel builds it.
struct SMidiMessage {
    uint8_t status = 0;
    uint8_t data1 = 0;
    uint8_t data2 = 0;
    bool operator==(const SMidiMessage& o) const { return status == o.status && data1 == o.data1 && data2 == o.data2; }
};

// The patch the panel sends before each event while its send-patch switch is on. Before
// a patch is chosen the bank select slot holds a program change 0 and the program change
// slot a control change 0 with value 0.
struct SPanelPatch {
    SMidiMessage bankSelect{0xC0, 0, 0};
    SMidiMessage programChange{0xB0, 0, 0};
    uint8_t channel = 0;
    bool sendPatch = true;
    // The patch of a choice: bank select (controller 0) and program change on `channel`.
    void Choose(uint8_t channelIndex, uint8_t program, uint8_t bank);
};

// What a send puts out: the patch (when its switch is on), then the event with the
// channel index added to its status byte, unless that is no longer a short message (a
// system message moved past 0xFF) which no port would take.
std::vector<SMidiMessage> MessagesToSend(const SPanelPatch& patch, const SMidiMessage& event);

// The check before an event is played (UM_PLAYEVENT) and before a patch is chosen.
struct SPlayCheck {
    int result = 0;        // 0 play; bits 0x33 drop the event; 64 declined
    int chooseOutput = -1; // the output device to choose, -1 none
    bool internalOnlyOff = false;
};
// With the internal-synth-only option on and an output whose name lacks the card's
// fragment, `ask` (25020, Yes/No) decides: No gives 64, a closed box turns the option off
// and gives 64, Yes chooses the first output holding the fragment (2), or gives 34 when
// none does.
SPlayCheck CheckPlay(bool internalOnly, const std::string& outputName, const std::string& fragment,
                     const std::vector<std::string>& outputs, const std::function<int()>& ask);

// What MIDI In traffic becomes.
enum class EMidiInAction { Drop, Play, Send };
EMidiInAction MidiInAction(uint8_t status, bool clockForwarding);

} // namespace tessaly

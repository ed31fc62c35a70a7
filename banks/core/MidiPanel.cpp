/*
 * Works out the MIDI panel's answers from plain values, with no window or device calls. The
 * keyboard part converts between notes and white key indexes, and SKeyboardView builds on that to
 * turn key positions into pixels and points into notes. The sending part keeps the chosen patch in
 * SPanelPatch, which MessagesToSend puts ahead of an event. CheckPlay and MidiInAction only return
 * a decision; the caller has to carry it out.
 */
#include "MidiPanel.h"

#include "events/MidiMessages.h"
#include "format/Message.h"

namespace tessaly {

namespace {

constexpr const char* kNoteNames[12] = {"C", "C#", "D", "D#", "E", "F", "F#", "G", "G#", "A", "A#", "B"};
// The white keys of an octave, by note within the octave.
constexpr int kWhiteOfOctave[7] = {0, 2, 4, 5, 7, 9, 11};
// The same values as the Yes and No answers of a Windows message box.
constexpr int kIdYes = 6, kIdNo = 7;

// Black keys cover the upper three fifths of the keyboard and two thirds of a white key.
int BlackWidth(int keyWidth) { return keyWidth * 2 / 3 > 0 ? keyWidth * 2 / 3 : 1; }

} // namespace

// The lowest note, 0, is "C-2" and the highest, 127, is "G8"; notes outside the keyboard give an
// empty string.
std::string NoteName(int note) {
    if (note < 0 || note >= kKeyboardNotes)
        return std::string();
    return toolkit::Format("%s%d", kNoteNames[note % 12], note / 12 - 2);
}

// The range is not checked here, so callers test the note first where it may lie outside the
// keyboard.
bool IsWhiteNote(int note) {
    const int inOctave = note % 12;
    for (int white : kWhiteOfOctave)
        if (white == inOctave)
            return true;
    return false;
}

int WhiteIndexOf(int note) {
    if (note < 0 || note >= kKeyboardNotes || !IsWhiteNote(note))
        return -1;
    int index = (note / 12) * 7;
    // Ends within the octave because the note is known to be white. Note 64 starts at index 35 and
    // stops at 37.
    while (kWhiteOfOctave[index % 7] != note % 12)
        ++index;
    return index;
}

int NoteOfWhite(int whiteIndex) {
    if (whiteIndex < 0 || whiteIndex >= kWhiteKeys)
        return -1;
    return (whiteIndex / 7) * 12 + kWhiteOfOctave[whiteIndex % 7];
}

void SKeyboardView::KeyEdges(int note, int& left, int& right) const {
    if (IsWhiteNote(note)) {
        left = (WhiteIndexOf(note) - firstWhite) * keyWidth;
        right = left + keyWidth;
        return;
    }
    // A black key is centred on the line between its white neighbours, and the note below a black
    // key is always white. With keys 12 wide and firstWhite 35, note 61 has its boundary at 12 and
    // spans 8 to 16.
    const int boundary = (WhiteIndexOf(note - 1) + 1 - firstWhite) * keyWidth;
    left = boundary - BlackWidth(keyWidth) / 2;
    right = left + BlackWidth(keyWidth);
}

int SKeyboardView::NoteAt(int x, int y) const {
    if (x < 0 || y < 0 || y >= height || keyWidth <= 0)
        return -1;
    const int white = firstWhite + x / keyWidth;
    const int note = NoteOfWhite(white);
    if (note < 0)
        return -1;
    // Black keys lie on top, so they are tried before the white one. Only the two neighbouring
    // notes can overlap this white key.
    if (y < height * 3 / 5) {
        for (int black : {note - 1, note + 1}) {
            if (black < 0 || black >= kKeyboardNotes || IsWhiteNote(black))
                continue;
            int left = 0, right = 0;
            KeyEdges(black, left, right);
            if (x >= left && x < right)
                return black;
        }
    }
    return note;
}

int ScrollLimitValue(int w) { return 12 * (w / 7) + 2 * (w % 7) + (w % 7 <= 3 ? 1 : 0) - 7; }

// The value grows with w, reaching 128 at 78 and 130 at 79, so the sum may be at most 78.
bool CanScrollRight(int firstWhite, int keyWidth) { return ScrollLimitValue(firstWhite + keyWidth) < 130; }

bool CanScrollLeft(int firstWhite) { return firstWhite > 4; }

int ScrollMaximum(int keyWidth) { return kWhiteKeys - keyWidth; }

// Expects a channel index of 0 to 15, as a larger one would change the message type. Channel 9
// gives 0xB9 and 0xC9. Choosing also turns the send-patch switch back on.
void SPanelPatch::Choose(uint8_t channelIndex, uint8_t program, uint8_t bank) {
    channel = channelIndex;
    sendPatch = true;
    bankSelect = {static_cast<uint8_t>(0xB0 + channelIndex), 0, bank};
    programChange = {static_cast<uint8_t>(0xC0 + channelIndex), program, 0};
}

std::vector<SMidiMessage> MessagesToSend(const SPanelPatch& patch, const SMidiMessage& event) {
    std::vector<SMidiMessage> messages;
    if (patch.sendPatch) {
        // Bank select must come first, because a synth applies it at the next program change.
        messages.push_back(patch.bankSelect);
        messages.push_back(patch.programChange);
    }
    // The event should come with channel 0 in its status: 0x90 on channel 9 becomes 0x99.
    const SMidiMessage out{static_cast<uint8_t>(event.status + patch.channel), event.data1, event.data2};
    if (midi::IsShortMessage(out.status, out.data1, out.data2))
        messages.push_back(out);
    return messages;
}

// An empty fragment matches no output, and a missing `ask` counts as No. Results 2 and 34 both
// share bits with 0x33, so the event is dropped even after a Yes.
SPlayCheck CheckPlay(bool internalOnly, const std::string& outputName, const std::string& fragment,
                     const std::vector<std::string>& outputs, const std::function<int()>& ask) {
    SPlayCheck check;
    if (!internalOnly || (!fragment.empty() && outputName.find(fragment) != std::string::npos))
        return check;
    const int answer = ask ? ask() : kIdNo;
    if (answer != kIdYes) {
        check.result = 64;
        check.internalOnlyOff = answer != kIdNo;
        return check;
    }
    for (size_t i = 0; i < outputs.size(); ++i)
        if (!fragment.empty() && outputs[i].find(fragment) != std::string::npos) {
            check.result = 2;
            check.chooseOutput = static_cast<int>(i);
            return check;
        }
    check.result = 34;
    return check;
}

EMidiInAction MidiInAction(uint8_t status, bool clockForwarding) {
    // Timing clock, active sensing and a zero status follow the forwarding switch alone.
    if (status == 0xF8 || status == 0xFE || status == 0)
        return clockForwarding ? EMidiInAction::Send : EMidiInAction::Drop;
    // Note off and note on, for all 16 channels.
    if (status >= 0x80 && status <= 0x9F)
        return EMidiInAction::Play;
    return EMidiInAction::Send;
}

} // namespace tessaly

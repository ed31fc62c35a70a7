/*
 * Holds the rules for short messages and turns them into report text. DataBytes decides which
 * status bytes exist and how many data bytes follow; IsShortMessage builds on it, and Describe
 * names a message only after that check has passed. The functions keep no state between calls.
 */
#include "events/MidiMessages.h"

#include <cstdio>

namespace midi {

namespace {

const char* const kNoteNames[12] = {"C", "C#", "D", "D#", "E", "F", "F#", "G", "G#", "A", "A#", "B"};

const char* ControllerName(uint8_t controller) {
    switch (controller) {
    case 0: return "bank select";
    case 1: return "modulation";
    case 6: return "data entry";
    case 7: return "volume";
    case 10: return "pan";
    case 11: return "expression";
    case 32: return "bank select LSB";
    case 64: return "sustain";
    case 91: return "reverb send";
    case 93: return "chorus send";
    case 120: return "all sound off";
    case 121: return "reset all controllers";
    case 123: return "all notes off";
    default: return nullptr;
    }
}

const char* SystemName(uint8_t status) {
    switch (status) {
    case 0xF1: return "time code quarter frame";
    case 0xF2: return "song position";
    case 0xF3: return "song select";
    case 0xF6: return "tune request";
    case 0xF8: return "clock";
    case 0xFA: return "start";
    case 0xFB: return "continue";
    case 0xFC: return "stop";
    case 0xFE: return "active sensing";
    case 0xFF: return "system reset";
    default: return nullptr;
    }
}

// Arguments the format does not use are ignored, and text beyond 95 characters is cut.
std::string Format(const char* format, int a, int b = 0, int c = 0) {
    char text[96];
    std::snprintf(text, sizeof(text), format, a, b, c);
    return text;
}

} // namespace

int DataBytes(uint8_t status) {
    if (status < 0x80)
        return -1;
    // Channel messages carry the channel in the low four bits, so the high four decide; from 0xF0
    // up the whole byte is the status.
    switch (status & 0xF0) {
    case 0xC0:
    case 0xD0:
        return 1;
    case 0xF0:
        break;
    default:
        return 2;
    }
    switch (status) {
    case 0xF1:
    case 0xF3:
        return 1;
    case 0xF2:
        return 2;
    case 0xF6:
    case 0xF8:
    case 0xFA:
    case 0xFB:
    case 0xFC:
    case 0xFE:
    case 0xFF:
        return 0;
    default:
        return -1;
    }
}

// Data bytes the message does not use are not looked at: 0xC0, 5, 0xFF passes, because 0xC0 takes
// one.
bool IsShortMessage(uint8_t status, uint8_t data1, uint8_t data2) {
    const int n = DataBytes(status);
    return n >= 0 && (n < 1 || data1 < 0x80) && (n < 2 || data2 < 0x80);
}

std::string NoteName(uint8_t note) {
    // Note 0 is C-2 and note 127 is G8: 127 % 12 = 7 and 127 / 12 - 2 = 8.
    return kNoteNames[note % 12] + std::to_string(note / 12 - 2);
}

std::string Describe(uint8_t status, uint8_t data1, uint8_t data2) {
    if (!IsShortMessage(status, data1, data2))
        return Format("invalid 0x%02X 0x%02X 0x%02X", status, data1, data2);
    const int channel = (status & 0x0F) + 1;
    const std::string on = " channel " + std::to_string(channel);
    switch (status & 0xF0) {
    case 0x80:
        return "note off " + NoteName(data1) + Format(" velocity %d", data2) + on;
    case 0x90:
        return "note on " + NoteName(data1) + Format(" velocity %d", data2) + on;
    case 0xA0:
        return "key pressure " + NoteName(data1) + Format(" value %d", data2) + on;
    case 0xB0:
        if (const char* name = ControllerName(data1))
            return name + Format(" %d", data2) + on;
        return Format("controller %d value %d", data1, data2) + on;
    case 0xC0:
        return Format("program change %d", data1) + on;
    case 0xD0:
        return Format("channel pressure %d", data1) + on;
    case 0xE0:
        // The low seven bits come first: data 0x00 0x40 makes 0x2000, the centre, shown as 0. The
        // range is -8192 to 8191.
        return Format("pitch bend %d", (data2 << 7 | data1) - 0x2000) + on;
    default:
        break;
    }
    // SystemName must have a name for each system status DataBytes accepts, since a null pointer
    // cannot initialise the string; extend both together.
    std::string name = SystemName(status);
    // Song position is a 14-bit value, low bits first: data 0x10 0x02 reads 2 * 128 + 16 = 272.
    if (status == 0xF2)
        name += Format(" %d", data2 << 7 | data1);
    else if (DataBytes(status) == 1)
        name += Format(" %d", data1);
    return name;
}

} // namespace midi

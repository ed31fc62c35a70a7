// Synthesizer commands and the wave channels' volume, pitch and filters.
#include <windows.h>

#include "DeviceChannel.h"
#include "Pendrel.h"

using namespace cardmodel;
using namespace pendrel;

namespace {

constexpr WORD kWideEffectCommand = 0x30;
constexpr WORD kEqualizerLeft = 0x10;   // + band
constexpr WORD kEqualizerRight = 0x14;  // + band
constexpr WORD kChannels = 8;

// Sends a command with one data byte. The high byte of value is dropped: 0x0123 goes out as 0x23.
// The request carries the address of a local, which is enough because the send finishes before
// this returns.
WORD SendByte(WORD command, WORD value) {
    const BYTE data = LOBYTE(value);
    return mpuMessage(command, &data, 1);
}

} // namespace

PENDREL_API WORD mpuMessage(WORD command, const BYTE* data, WORD length) {
    // A null pointer is accepted with length 0, for a command without data.
    if (!data && length)
        return 1;
    return SendCommandRequest(kRequestCommand, BuildCommand(command, Address(data), length));
}

PENDREL_API WORD mpuMessageAc(WORD command, const BYTE* data, WORD length, BYTE extra) {
    if (!data && length)
        return 1;
    return SendCommandRequest(kRequestCommandAc, BuildCommandAc(command, Address(data), length, extra));
}

PENDREL_API WORD WideEffect(WORD value) {
    return SendByte(kWideEffectCommand, value);
}

PENDREL_API WORD surroundSetVolume(WORD value) {
    return WideEffect(value);
}

// Side 0 sets both channels, 1 the left and 2 the right. Band 2 with side 0 sends command 0x12,
// then 0x16. If the left one fails, the right one is not sent. A band above 3 or a side above 2
// sends nothing and returns 0.
PENDREL_API WORD Equalizer(WORD value, WORD band, WORD side) {
    if (band >= 4 || side > 2)
        return 0;
    if (side != 2 && SendByte(static_cast<WORD>(kEqualizerLeft + band), value))
        return 1;
    if (side != 1 && SendByte(static_cast<WORD>(kEqualizerRight + band), value))
        return 1;
    return 0;
}

// Same call with the arguments in another order: here value comes last, in Equalizer first.
PENDREL_API WORD equalizerSetBand(WORD band, WORD side, WORD value) {
    return Equalizer(value, band, side);
}

PENDREL_API WORD waveSetMainVolume(WORD channel, WORD left, WORD right) {
    // Channels run from 0 to 7. A higher one is refused before sending, so the warning box of a
    // failed request does not appear.
    if (channel >= kChannels)
        return 1;
    return SendCommandRequest(kRequestMainVolume, BuildChannelVolume(channel, left, right));
}

PENDREL_API WORD waveSetAuxVolume(WORD channel, WORD left, WORD right) {
    if (channel >= kChannels)
        return 1;
    return SendCommandRequest(kRequestAuxVolume, BuildChannelVolume(channel, left, right));
}

PENDREL_API WORD waveSetPitch(WORD channel, WORD pitch) {
    if (channel >= kChannels)
        return 1;
    return SendCommandRequest(kRequestPitch, BuildPitch(channel, pitch));
}

PENDREL_API WORD waveSetFilter(WORD channel, WORD kind, WORD value) {
    // The kind is checked before the channel, so 2 means a valid kind with a bad channel. A failed
    // send returns 1, like a bad kind.
    if (kind != 0x4A && kind != 0x4B)
        return 1;
    if (channel >= kChannels)
        return 2;
    return SendCommandRequest(kRequestFilter, BuildFilter(channel, kind, value));
}

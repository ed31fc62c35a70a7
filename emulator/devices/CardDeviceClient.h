// The card's device requests over its pipe: for the device view, the MIDI port library
// and the card inspection tool. Each client is one connection, and the ports it opens
// belong to that connection until it closes them or goes.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "CardDeviceRequests.h"
#include "CardOutputRequests.h"
#include "PipeChannel.h"

namespace card {

class CCardDeviceClient {
public:
    // False with the system's last error when no card serves that pipe.
    bool Open(const std::string& pipeName) { return channel_.Open(pipeName.c_str()); }

    // Each returns 0 or the system error code of the failure (the card's, or the pipe's).
    uint32_t List(std::vector<CardDeviceState>& list);
    uint32_t OpenPort(devices::DeviceKind kind, uint32_t id);
    uint32_t ClosePort(devices::DeviceKind kind, uint32_t id);

    // Sends events without waiting for the card's answer (one request per
    // kMaxFrameEvents), after taking in the answers that have arrived. A refusal among
    // them is returned by the next call that sends.
    uint32_t PostMidiOut(uint32_t id, const std::vector<midi::Event>& events);
    // Waits for every answer outstanding: 0, or the first refusal among them.
    uint32_t Settle();
    uint32_t ResetMidiOut(uint32_t id);

    uint32_t StartMidiIn(uint32_t id);
    uint32_t StopMidiIn(uint32_t id);
    // What waits on the port, up to one frame's worth.
    uint32_t ReadMidiIn(uint32_t id, std::vector<midi::Event>& events);
    // Plays events into a started MIDI In port, in frames of at most kMaxFrameEvents.
    uint32_t InjectMidiIn(uint32_t id, const std::vector<midi::Event>& events);

    uint32_t MidiJournal(uint32_t fromSequence, std::vector<MidiJournalEntry>& entries, uint32_t& nextSequence);

    // The card's mixer: every control with its levels and change count; one control set
    // (one channel sets both).
    uint32_t MixerState(std::vector<MixerControl>& controls);
    uint32_t MixerSet(uint32_t control, uint32_t channels, uint32_t left, uint32_t right);

    // A held wave output: samples played in pieces of at most kMaxWaveSamples; what an
    // output kept (four speaker samples a frame), read in frames of answers; cleared.
    uint32_t WavePlay(uint32_t output, uint32_t channels, const std::vector<int16_t>& samples);
    uint32_t WaveRecording(uint32_t output, std::vector<int16_t>& speakers);
    uint32_t WaveClear(uint32_t output);
    // The card's game port.
    uint32_t GamePort(GamePortState& state);
    uint32_t SetGamePort(const GamePortState& state);

private:
    uint32_t Call(uint32_t code, const std::vector<uint8_t>& body, std::vector<uint8_t>* reply = nullptr);
    uint32_t Collect(bool wait);
    uint32_t TakeRefusal();

    pendrel::CPipeChannel channel_;
    size_t outstanding_ = 0;   // events posted whose answers have not been read
    uint32_t refusal_ = 0;     // the first refusal among those answers
};

} // namespace card

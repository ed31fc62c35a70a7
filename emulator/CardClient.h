// The inspection and fault-injection interface of a virtual card, over its pipe: for
// the card inspection tool and for tests of other programs.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "PipeChannel.h"
#include "card/Inspection.h"
#include "synth/SynthRequests.h"

namespace card {

class CCardClient {
public:
    // False with the system's last error when no card serves that pipe.
    bool Open(const std::string& pipeName) { return channel_.Open(pipeName.c_str()); }

    // Each returns 0 or the system error code of the failure (the card's, or the pipe's).
    uint32_t Peek(uint32_t address, uint32_t count, std::vector<uint16_t>& words);
    uint32_t Poke(uint32_t address, const std::vector<uint16_t>& words);
    uint32_t Journal(uint32_t fromSequence, std::vector<JournalEntry>& entries, uint32_t& nextSequence);
    uint32_t ClearJournal();
    uint32_t KeepJournalData(bool keep);
    uint32_t FailNext(uint32_t code, uint32_t count, uint32_t error, uint32_t skip = 0);
    uint32_t Reset();
    uint32_t State(CardSnapshot& snapshot);
    uint32_t Stop();
    // Driver requests the card served with their data in a connection's data section.
    uint32_t SectionRequests(uint32_t& count);

    // The synthesizer: plays timed events (stamps in milliseconds from the piece's start;
    // the first call of a piece starts it), and keeps the next `frames` frames of the
    // card's output to be read back in pieces.
    uint32_t Play(const std::vector<midi::Event>& events, bool newPiece);
    uint32_t StartCapture(uint32_t frames);
    uint32_t ReadCapture(std::vector<int16_t>& stereo, uint32_t& remaining);

private:
    uint32_t Call(uint32_t code, const std::vector<uint8_t>& body, std::vector<uint8_t>* reply = nullptr);

    pendrel::CPipeChannel channel_;
};

} // namespace card

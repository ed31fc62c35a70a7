// The virtual card: serves the driver's device requests on card memory and keeps what
// the requests set, behind one lock so every connection of every process sees one card.
// Requests are dispatched through a table by code; later parts of the card add entries.
#pragma once

#include <array>
#include <cstdint>
#include <functional>
#include <map>
#include <mutex>
#include <string>
#include <vector>

#include "CardDevices.h"
#include "CardGamePort.h"
#include "CardMixer.h"
#include "CardWaveOutputs.h"
#include "card/BankPlacement.h"
#include "card/CardMemory.h"
#include "cardmodel/CardFrame.h"
#include "cardmodel/SequenceJournal.h"
#include "synth/Synth.h"
#include "synth/SynthRequests.h"

namespace card {

constexpr size_t kWaveChannels = 8;
constexpr size_t kJournalLimit = 1024;  // oldest entries go first

struct WaveChannel {
    uint16_t mainLeft, mainRight, auxLeft, auxRight, pitch, filter4A, filter4B;
    bool operator==(const WaveChannel& o) const {
        return mainLeft == o.mainLeft && mainRight == o.mainRight && auxLeft == o.auxLeft &&
               auxRight == o.auxRight && pitch == o.pitch && filter4A == o.filter4A && filter4B == o.filter4B;
    }
};

// The latest synthesizer command of one control number.
struct ControlValue {
    std::vector<uint8_t> data;
    bool extended = false;  // sent with the extra value (request 0x91B)
    uint8_t extra = 0;
};

struct FirmwareState {
    std::vector<uint16_t> bootstrap;  // the last bootstrap program received
    uint32_t length = 0;              // as announced, a 32-bit value
    uint32_t wordsReceived = 0;       // image words since the bootstrap
    uint32_t pieces = 0;
    uint32_t ends = 0;                // end requests since the bootstrap
};

struct CardState {
    explicit CardState(uint32_t pages) : memory(pages) {}
    CardMemory memory;
    uint32_t mapAddress = kMapAddress;
    std::map<uint16_t, ControlValue> controls;
    std::array<WaveChannel, kWaveChannels> channels{};
    FirmwareState firmware;
    SampleSources sampleSources;  // what the placed voices play, by sample field address
};

struct JournalEntry {
    uint32_t sequence;
    uint32_t code;
    uint32_t status;             // the card's answer: 0 or a system error code
    std::vector<uint8_t> input;  // the input buffer as the library built it
    std::vector<uint8_t> data;   // the data that came with it (words written, command bytes, path)
    uint32_t dataBytes = 0;      // its size, kept also when the data itself is not
};

class VirtualCard {
public:
    // A driver request's handler: fills the data flowing back, returns the status.
    using DriverHandler = std::function<uint32_t(CardState&, cardmodel::DriverRequest&)>;
    // A card request's handler, without and with the connection that sent it.
    using FrameHandler = cardmodel::FrameHandler;
    using ConnectionHandler = cardmodel::ConnectionHandler;

    explicit VirtualCard(uint32_t pages = kDefaultPages);
    VirtualCard(const VirtualCard&) = delete;
    VirtualCard& operator=(const VirtualCard&) = delete;

    // One request frame in, one reply frame out. Malformed frames are refused.
    // `connection` names the pipe connection it came on (0 for callers in this process);
    // `section` is that connection's data section, if it has one (a kRequestInSection
    // frame is refused as unknown without it).
    cardmodel::Frame Serve(const uint8_t* frame, size_t size, uint32_t connection = 0,
                           const cardmodel::DataSection* section = nullptr);
    // The connection went away: what it held is released.
    void EndConnection(uint32_t connection);

    void SetDriverHandler(uint32_t code, DriverHandler handler);
    void SetFrameHandler(uint32_t code, FrameHandler handler);

    // The card's own devices: ports, MIDI journal, MIDI In (emulator/devices).
    CardDevices& Devices() { return devices_; }
    // The card's mixer, wave outputs and game port (emulator/devices).
    CardMixer& Mixer() { return mixer_; }
    CardWaveOutputs& WaveOutputs() { return waves_; }
    CardGamePort& GamePort() { return gamePort_; }

    // The synthesizer: what arrives on MIDI Out plays on it. RenderAudio renders the next
    // `frames` stereo frames of the card's output from card memory (a capture asked for
    // over the pipe keeps them too); `Synth()` takes scheduled events (a played file).
    void RenderAudio(size_t frames, int16_t* out);
    synth::Synth& Synth() { return synth_; }

    // Inspection and fault injection.
    void Reset();
    std::vector<JournalEntry> Journal(uint32_t fromSequence = 0) const;
    uint32_t NextSequence() const;
    void ClearJournal();
    // Whether the journal keeps the data of requests (else their sizes only): on for a
    // card in a test's process, off in VirtualCard.exe until an inspection client asks,
    // so writing the whole card does not grow the card by a copy of it.
    void KeepJournalData(bool keep);
    // The next `count` requests of `code`, after `skip` more are served, fail with `error`.
    void FailNext(uint32_t code, uint32_t count, uint32_t error, uint32_t skip = 0);
    bool ReadWords(uint32_t address, uint32_t count, uint16_t* out) const;
    bool WriteWords(uint32_t address, uint32_t count, const uint16_t* in);
    uint32_t Pages() const;
    uint32_t MapAddress() const;
    std::map<uint16_t, ControlValue> Controls() const;
    std::array<WaveChannel, kWaveChannels> Channels() const;
    FirmwareState Firmware() const;
    // Driver requests served with their data in a connection's data section, since the
    // card was made.
    uint32_t SectionRequests() const;

    // A stop asked for over the pipe (the program that serves the card ends).
    bool StopRequested() const;

    // Places a bank file as the bank-load request does (core/BankPlacement.h): returns
    // the slot, or a refusal above 7 with the reason in `error` when one is given.
    uint16_t LoadBank(const std::u16string& path, std::string* error = nullptr);

private:
    struct Fault {
        uint32_t skip, count, error;
    };
    // The data a request brought, in its pointer fields' order.
    struct DriverData {
        const std::vector<uint8_t>* parts[2] = {nullptr, nullptr};
    };
    struct CardRequest {
        ConnectionHandler handler;
        bool journaled = false;  // kept in the request journal with its body as input
    };

    void InstallDriverRequests();
    void InstallInspection();
    uint32_t ServeCardRequest(uint32_t code, const CardRequest& request, uint32_t connection,
                              common::ByteReader& body, std::vector<uint8_t>& reply);
    bool TakeFault(uint32_t code, uint32_t& error);
    void Remember(uint32_t code, uint32_t status, const std::vector<uint8_t>& input, const DriverData& data);
    uint32_t ServeInSection(common::ByteReader& body, std::vector<uint8_t>& reply, const cardmodel::DataSection& section);
    uint32_t ServeDriver(uint32_t code, common::ByteReader& body, std::vector<uint8_t>& reply,
                         const cardmodel::DataSection* section = nullptr);
    void ResetLocked();
    void FailNextLocked(uint32_t code, uint32_t count, uint32_t error, uint32_t skip);
    uint16_t PlaceBank(const std::u16string& path, std::string* error);

    mutable std::mutex mutex_;
    CardState state_;
    std::map<uint32_t, DriverHandler> driverHandlers_;
    std::map<uint32_t, FrameHandler> frameHandlers_;
    std::map<uint32_t, CardRequest> connectionHandlers_;
    cardmodel::SequenceJournal<JournalEntry> journal_{kJournalLimit};
    std::map<uint32_t, Fault> faults_;
    bool stopRequested_ = false;
    bool keepJournalData_ = true;
    uint32_t sectionRequests_ = 0;  // driver requests served with their data in a section
    CardDevices devices_;
    CardMixer mixer_;
    CardWaveOutputs waves_;
    CardGamePort gamePort_;
    synth::Synth synth_;
    synth::Capture capture_;
};

} // namespace card

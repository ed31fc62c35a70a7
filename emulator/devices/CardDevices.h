// The card's own devices as the virtual card serves them: the table of its devices, who
// holds each port (one connection at a time), the MIDI journal of what arrived on its
// MIDI Out and the queue of what is played into its MIDI In. Plain C++ with its own
// lock: the card's request handlers and in-process tests call it.
#pragma once

#include <cstdint>
#include <deque>
#include <functional>
#include <map>
#include <mutex>
#include <string>
#include <utility>
#include <vector>

#include "DeviceView.h"
#include "cardmodel/SequenceJournal.h"
#include "events/MidiMessages.h"

namespace card {

// System error codes of the device requests (their Win32 values).
constexpr uint32_t kErrorInvalidHandle = 6;     // the port is not held by this connection
constexpr uint32_t kErrorNotEnoughMemory = 8;   // the MIDI In queue is full
constexpr uint32_t kErrorNotReady = 21;         // no program has started the MIDI In port
constexpr uint32_t kErrorBusy = 170;            // another connection holds the port

constexpr size_t kMidiJournalLimit = 16384;  // oldest entries go first
constexpr size_t kMidiInQueueLimit = 65536;  // events waiting to be read from a MIDI In port

struct CardDevice {
    devices::DeviceKind kind;
    uint32_t id;
    std::string name;
};

// The devices the card's driver adds to the system, in the system's order.
const std::vector<CardDevice>& CardDeviceTable();

enum class MidiEntryKind : uint32_t {
    Event = 0,  // a short message that arrived on MIDI Out
    Reset = 1,  // the port was reset: every sounding note ends
};

struct MidiJournalEntry {
    uint32_t sequence = 0;
    uint32_t cardMs = 0;  // when it arrived, in ms on the card's clock
    MidiEntryKind kind = MidiEntryKind::Event;
    midi::Event event;    // as sent, with the sender's time stamp
};

class CardDevices {
public:
    // Milliseconds on the card's clock; the steady clock from construction by default.
    using Clock = std::function<uint32_t()>;
    // Sees every MIDI journal entry as it is made, under the devices' lock.
    using MidiSink = std::function<void(const MidiJournalEntry&)>;

    explicit CardDevices(Clock clock = {});
    CardDevices(const CardDevices&) = delete;
    CardDevices& operator=(const CardDevices&) = delete;

    // Each returns 0 or a system error code: kErrorInvalidParameter for a device the card
    // does not have or one that is not a port (the mixer, the game port), kErrorBusy when another connection holds it, kErrorInvalidHandle for
    // a port the connection does not hold.
    uint32_t Open(devices::DeviceKind kind, uint32_t id, uint32_t connection);
    uint32_t Close(devices::DeviceKind kind, uint32_t id, uint32_t connection);
    // Releases every port the connection held (it went away).
    void EndConnection(uint32_t connection);
    bool IsOpen(devices::DeviceKind kind, uint32_t id) const;
    // Whether this connection holds the port.
    bool IsHeldBy(devices::DeviceKind kind, uint32_t id, uint32_t connection) const;

    // MIDI Out: each event must be a short message (kErrorInvalidParameter, nothing kept).
    uint32_t MidiOut(uint32_t id, uint32_t connection, const std::vector<midi::Event>& events);
    uint32_t ResetMidiOut(uint32_t id, uint32_t connection);

    // MIDI In: events played in are queued only while the holder has started the port,
    // stamped with the milliseconds since its start.
    uint32_t StartMidiIn(uint32_t id, uint32_t connection);
    uint32_t StopMidiIn(uint32_t id, uint32_t connection);
    uint32_t ReadMidiIn(uint32_t id, uint32_t connection, size_t most, std::vector<midi::Event>& events);
    // From anyone (the inspection tool): kErrorNotReady when the port is not started,
    // kErrorNotEnoughMemory when the queue would overflow; all events or none go in.
    uint32_t InjectMidiIn(uint32_t id, const std::vector<midi::Event>& events);

    std::vector<MidiJournalEntry> MidiJournal(uint32_t fromSequence = 0) const;
    uint32_t NextMidiSequence() const;
    void ClearMidiJournal();
    void SetMidiSink(MidiSink sink);

private:
    using Key = std::pair<devices::DeviceKind, uint32_t>;
    struct MidiInPort {
        bool started = false;
        uint32_t startMs = 0;
        std::deque<midi::Event> queue;
    };

    bool Holds(devices::DeviceKind kind, uint32_t id, uint32_t connection) const;
    void Record(MidiEntryKind kind, const midi::Event& event);

    Clock clock_;
    mutable std::mutex mutex_;
    std::map<Key, uint32_t> holders_;  // port -> the connection holding it
    std::map<uint32_t, MidiInPort> midiIn_;
    cardmodel::SequenceJournal<MidiJournalEntry> journal_{kMidiJournalLimit};
    MidiSink sink_;
};

} // namespace card

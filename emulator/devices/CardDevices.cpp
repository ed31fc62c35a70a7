/*
 * Tracks which connection holds each port in one map and lets the MIDI Out and MIDI In calls of a
 * connection through only while it is the holder. A port is opened, used and closed, and
 * EndConnection does the closing for a connection that went away. Events sent to MIDI Out pass
 * through Record into the journal and on to the sink, if one is set. Events injected for MIDI In
 * wait in the port's queue until its holder reads them. One mutex guards the holders, queues,
 * journal and sink together.
 */
#include "CardDevices.h"

#include <algorithm>
#include <chrono>

#include "cardmodel/CardFrame.h"

namespace card {

using devices::DeviceKind;

namespace {

// An empty list passes, so a call with no events goes on to succeed if its other checks do.
bool AllShortMessages(const std::vector<midi::Event>& events) {
    return std::all_of(events.begin(), events.end(),
                       [](const midi::Event& e) { return midi::IsShortMessage(e.status, e.data1, e.data2); });
}

} // namespace

const std::vector<CardDevice>& CardDeviceTable() {
    static const std::vector<CardDevice> table = {
        {DeviceKind::MidiOut, 0, "Ardel 9407, Midi Out"},
        {DeviceKind::MidiIn, 0, "Ardel 9407, Midi In"},
        {DeviceKind::Mixer, 0, "Ardel 9407, Mixer"},
        {DeviceKind::WaveOut, 0, "Ardel 9407, Wave nb 1"},
        {DeviceKind::WaveOut, 1, "Ardel 9407, Wave nb 2"},
        {DeviceKind::WaveOut, 2, "Ardel 9407, Wave nb 3"},
        {DeviceKind::WaveOut, 3, "Ardel 9407, Wave nb 4"},
        {DeviceKind::WaveOut, 4, "Ardel 9407, Wave nb 5"},
        {DeviceKind::WaveOut, 5, "Ardel 9407, Wave nb 6"},
        {DeviceKind::WaveOut, 6, "Ardel 9407, Wave nb 7"},
        {DeviceKind::WaveOut, 7, "Ardel 9407, Wave nb 8"},
        {DeviceKind::Joystick, 0, "Ardel 9407, Game Port"},
    };
    return table;
}

CardDevices::CardDevices(Clock clock) : clock_(std::move(clock)) {
    if (!clock_) {
        const auto start = std::chrono::steady_clock::now();
        clock_ = [start] {
            const auto elapsed = std::chrono::steady_clock::now() - start;
            // Cut to 32 bits, the count wraps to 0 after about 49.7 days, so readings should be
            // compared by unsigned difference.
            return static_cast<uint32_t>(std::chrono::duration_cast<std::chrono::milliseconds>(elapsed).count());
        };
    }
}

uint32_t CardDevices::Open(DeviceKind kind, uint32_t id, uint32_t connection) {
    const auto& table = CardDeviceTable();
    // The mixer and the game port have no holder: every program may use them at once.
    if (kind == DeviceKind::Mixer || kind == DeviceKind::Joystick ||
        std::none_of(table.begin(), table.end(), [&](const CardDevice& d) { return d.kind == kind && d.id == id; }))
        return cardmodel::kErrorInvalidParameter;
    std::lock_guard<std::mutex> lock(mutex_);
    // emplace leaves an existing holder in place and reports false, so a second open fails even
    // when it comes from the connection that already holds the port.
    if (!holders_.emplace(Key{kind, id}, connection).second)
        return kErrorBusy;
    // The entry exists just as long as the port is held, and InjectMidiIn relies on that to find
    // an open port. It begins stopped, with an empty queue.
    if (kind == DeviceKind::MidiIn)
        midiIn_[id] = MidiInPort{};
    return 0;
}

uint32_t CardDevices::Close(DeviceKind kind, uint32_t id, uint32_t connection) {
    std::lock_guard<std::mutex> lock(mutex_);
    if (!Holds(kind, id, connection))
        return kErrorInvalidHandle;
    holders_.erase(Key{kind, id});
    if (kind == DeviceKind::MidiIn)
        midiIn_.erase(id);
    return 0;
}

void CardDevices::EndConnection(uint32_t connection) {
    std::lock_guard<std::mutex> lock(mutex_);
    for (auto it = holders_.begin(); it != holders_.end();) {
        if (it->second != connection) {
            ++it;
            continue;
        }
        // The port's id is read through the iterator, so this must come before the erase below
        // invalidates it.
        if (it->first.first == DeviceKind::MidiIn)
            midiIn_.erase(it->first.second);
        it = holders_.erase(it);
    }
}

bool CardDevices::IsOpen(DeviceKind kind, uint32_t id) const {
    std::lock_guard<std::mutex> lock(mutex_);
    return holders_.count(Key{kind, id}) != 0;
}

bool CardDevices::IsHeldBy(DeviceKind kind, uint32_t id, uint32_t connection) const {
    std::lock_guard<std::mutex> lock(mutex_);
    return Holds(kind, id, connection);
}

// The caller must already have mutex_: it is not recursive, so locking it here would hang the
// public methods that call this.
bool CardDevices::Holds(DeviceKind kind, uint32_t id, uint32_t connection) const {
    const auto it = holders_.find(Key{kind, id});
    return it != holders_.end() && it->second == connection;
}

void CardDevices::Record(MidiEntryKind kind, const midi::Event& event) {
    // The sink gets the entry that Add returns, not the one built here with sequence 0. Both run
    // with mutex_ taken, so a sink that calls back into this object would block on it.
    const MidiJournalEntry& entry = journal_.Add({0, clock_(), kind, event});
    if (sink_)
        sink_(entry);
}

uint32_t CardDevices::MidiOut(uint32_t id, uint32_t connection, const std::vector<midi::Event>& events) {
    std::lock_guard<std::mutex> lock(mutex_);
    if (!Holds(DeviceKind::MidiOut, id, connection))
        return kErrorInvalidHandle;
    // The whole list is checked before the first Record, since a journaled entry is not taken
    // back.
    if (!AllShortMessages(events))
        return cardmodel::kErrorInvalidParameter;
    for (const midi::Event& e : events)
        Record(MidiEntryKind::Event, e);
    return 0;
}

uint32_t CardDevices::ResetMidiOut(uint32_t id, uint32_t connection) {
    std::lock_guard<std::mutex> lock(mutex_);
    if (!Holds(DeviceKind::MidiOut, id, connection))
        return kErrorInvalidHandle;
    Record(MidiEntryKind::Reset, midi::Event{});
    return 0;
}

uint32_t CardDevices::StartMidiIn(uint32_t id, uint32_t connection) {
    std::lock_guard<std::mutex> lock(mutex_);
    if (!Holds(DeviceKind::MidiIn, id, connection))
        return kErrorInvalidHandle;
    MidiInPort& port = midiIn_[id];
    // Starting a started port changes nothing, so stamps go on counting from the first start.
    if (!port.started) {
        port.started = true;
        port.startMs = clock_();
    }
    return 0;
}

uint32_t CardDevices::StopMidiIn(uint32_t id, uint32_t connection) {
    std::lock_guard<std::mutex> lock(mutex_);
    if (!Holds(DeviceKind::MidiIn, id, connection))
        return kErrorInvalidHandle;
    // Unread events are dropped along with the start time. The port stays held, but takes no
    // events until it is started again.
    midiIn_[id] = MidiInPort{};
    return 0;
}

uint32_t CardDevices::ReadMidiIn(uint32_t id, uint32_t connection, size_t most, std::vector<midi::Event>& events) {
    events.clear();
    std::lock_guard<std::mutex> lock(mutex_);
    if (!Holds(DeviceKind::MidiIn, id, connection))
        return kErrorInvalidHandle;
    std::deque<midi::Event>& queue = midiIn_[id].queue;
    // With 30 events waiting, a most of 100 takes 30 and a most of 10 leaves 20 for the next read.
    // An empty queue gives no events and still returns 0.
    const size_t n = std::min(most, queue.size());
    events.assign(queue.begin(), queue.begin() + n);
    queue.erase(queue.begin(), queue.begin() + n);
    return 0;
}

uint32_t CardDevices::InjectMidiIn(uint32_t id, const std::vector<midi::Event>& events) {
    if (!AllShortMessages(events))
        return cardmodel::kErrorInvalidParameter;
    std::lock_guard<std::mutex> lock(mutex_);
    const auto port = midiIn_.find(id);
    if (port == midiIn_.end() || !port->second.started)
        return kErrorNotReady;
    std::deque<midi::Event>& queue = port->second.queue;
    // The queue never grows past the limit, so the subtraction cannot wrap. With 65530 events
    // waiting there is room for 6, and a batch of 7 is refused whole.
    if (events.size() > kMidiInQueueLimit - queue.size())
        return kErrorNotEnoughMemory;
    // Unsigned subtraction stays right across a clock wrap: a start at 4294967290 and a reading of
    // 4 give 10. The whole batch shares this stamp, which replaces the sender's own.
    const uint32_t stamp = clock_() - port->second.startMs;
    for (midi::Event e : events) {
        e.stamp = stamp;
        queue.push_back(e);
    }
    return 0;
}

std::vector<MidiJournalEntry> CardDevices::MidiJournal(uint32_t fromSequence) const {
    std::lock_guard<std::mutex> lock(mutex_);
    return journal_.From(fromSequence);
}

uint32_t CardDevices::NextMidiSequence() const {
    std::lock_guard<std::mutex> lock(mutex_);
    return journal_.Next();
}

void CardDevices::ClearMidiJournal() {
    std::lock_guard<std::mutex> lock(mutex_);
    journal_.Clear();
}

void CardDevices::SetMidiSink(MidiSink sink) {
    std::lock_guard<std::mutex> lock(mutex_);
    sink_ = std::move(sink);
}

} // namespace card

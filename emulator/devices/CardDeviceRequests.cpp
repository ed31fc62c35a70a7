/*
 * Holds the wire form of the device requests, with writers and readers that must agree field by
 * field, and installs the handlers that connect request codes to CardDevices. A handler reads its
 * whole body first and refuses it when a field is short, out of range or followed by extra bytes;
 * only then does it call the device object, whose status becomes the answer. Counts are checked
 * against the bytes that remain before anything is sized or looped by them. The handlers hold a
 * plain pointer to the devices, which must outlive them.
 */
#include "CardDeviceRequests.h"

#include "cardmodel/CardFrame.h"

using namespace common;

namespace card {

using devices::DeviceKind;
using common::ByteReader;

namespace {

bool ReadKind(ByteReader& in, DeviceKind& kind, uint32_t& id) {
    uint32_t value = 0;
    // The kind is range-checked before the cast, so the enum never holds a value outside the table
    // of kinds. The id is not judged here.
    if (!in.U32(value) || !in.U32(id) || value >= devices::kDeviceKinds)
        return false;
    kind = static_cast<DeviceKind>(value);
    return true;
}

bool ReadEvent(ByteReader& in, midi::Event& e) {
    const uint8_t* p = nullptr;
    if (!in.Bytes(kEventBytes, p))
        return false;
    // The eighth byte is the padding AppendEvent writes as zero; it is passed over, not checked.
    e.stamp = common::LoadU32(p);
    e.status = p[4];
    e.data1 = p[5];
    e.data2 = p[6];
    return true;
}

// A request whose body is one port id.
cardmodel::ConnectionHandler OnPort(std::function<uint32_t(uint32_t id, uint32_t connection, std::vector<uint8_t>&)> act) {
    // The action is captured by value because the handler is kept and called long after this
    // function has returned.
    return [act](uint32_t connection, ByteReader& in, std::vector<uint8_t>& out) {
        uint32_t id = 0;
        if (!in.U32(id) || !in.AtEnd())
            return cardmodel::kErrorInvalidParameter;
        return act(id, connection, out);
    };
}

// A request whose body is a port id and its events.
cardmodel::ConnectionHandler OnEvents(std::function<uint32_t(uint32_t id, uint32_t connection, const std::vector<midi::Event>&)> act) {
    return [act](uint32_t connection, ByteReader& in, std::vector<uint8_t>&) {
        uint32_t id = 0;
        std::vector<midi::Event> events;
        // All events are decoded before the action runs, so a body that breaks off halfway plays
        // none of them.
        if (!in.U32(id) || !ReadEvents(in, events) || !in.AtEnd())
            return cardmodel::kErrorInvalidParameter;
        return act(id, connection, events);
    };
}

} // namespace

// Eight bytes an event: four for the stamp, then status, two data bytes and a zero. ReadEvent
// relies on this order.
void AppendEvent(std::vector<uint8_t>& out, const midi::Event& e) {
    common::PutU32(out, e.stamp);
    const uint8_t bytes[4] = {e.status, e.data1, e.data2, 0};
    common::PutBytes(out, bytes, sizeof(bytes));
}

void AppendEvents(std::vector<uint8_t>& out, const std::vector<midi::Event>& events) {
    // The count is not limited here, while ReadEvents refuses more than kMaxFrameEvents, so
    // callers have to split longer lists first.
    common::PutU32(out, static_cast<uint32_t>(events.size()));
    for (const midi::Event& e : events)
        AppendEvent(out, e);
}

bool ReadEvents(ByteReader& in, std::vector<midi::Event>& events) {
    uint32_t n = 0;
    // Dividing the remaining bytes avoids the overflow a multiplied count could cause: with 20
    // bytes left at 8 an event, a count of 3 is refused before the resize.
    if (!in.U32(n) || n > kMaxFrameEvents || n > in.Remaining() / kEventBytes)
        return false;
    events.resize(n);
    for (midi::Event& e : events)
        if (!ReadEvent(in, e))
            return false;
    return true;
}

void EncodeDeviceList(const std::vector<CardDeviceState>& list, std::vector<uint8_t>& out) {
    // Each entry is four 32-bit fields followed by the name's bytes, with its length in the fourth
    // field and no terminator.
    common::PutU32(out, static_cast<uint32_t>(list.size()));
    for (const CardDeviceState& d : list) {
        common::PutU32(out, static_cast<uint32_t>(d.device.kind));
        common::PutU32(out, d.device.id);
        common::PutU32(out, d.open ? 1 : 0);
        common::PutU32(out, static_cast<uint32_t>(d.device.name.size()));
        common::PutBytes(out, reinterpret_cast<const uint8_t*>(d.device.name.data()), d.device.name.size());
    }
}

bool DecodeDeviceList(ByteReader& in, std::vector<CardDeviceState>& list) {
    uint32_t n = 0;
    list.clear();
    // 16 bytes is the smallest entry, one with an empty name, so 40 remaining bytes allow a count
    // of 2 at most.
    if (!in.U32(n) || n > in.Remaining() / 16)
        return false;
    for (uint32_t i = 0; i < n; ++i) {
        CardDeviceState d{};
        uint32_t open = 0, size = 0;
        const uint8_t* name = nullptr;
        if (!ReadKind(in, d.device.kind, d.device.id) || !in.U32(open) || open > 1 || !in.U32(size) ||
            !in.Bytes(size, name))
            return false;
        d.open = open == 1;
        // The name is copied out, as the pointer refers to the reader's own buffer.
        d.device.name.assign(reinterpret_cast<const char*>(name), size);
        list.push_back(std::move(d));
    }
    return in.AtEnd();
}

size_t EncodeMidiJournal(const std::vector<MidiJournalEntry>& entries, uint32_t nextSequence,
                         std::vector<uint8_t>& out) {
    // The count is known only after the loop, so its place is kept as an offset; a pointer would
    // go stale when the vector grows.
    const size_t countAt = out.size() + 4;
    common::PutU32(out, nextSequence);
    common::PutU32(out, 0);
    size_t n = 0;
    for (const MidiJournalEntry& e : entries) {
        // The frame header counts towards the limit too. Entries that no longer fit are left out
        // and the number written is returned, while nextSequence goes out as given and can lie
        // well past the last entry sent.
        if (cardmodel::kFrameHeaderBytes + out.size() + kMidiJournalEntryBytes > cardmodel::kMaxFrameBytes)
            break;
        common::PutU32(out, e.sequence);
        common::PutU32(out, e.cardMs);
        common::PutU32(out, static_cast<uint32_t>(e.kind));
        AppendEvent(out, e.event);
        ++n;
    }
    common::StoreU32(out.data() + countAt, static_cast<uint32_t>(n));
    return n;
}

// Appends to the entries without clearing them, unlike DecodeDeviceList, so the parts of a long
// journal can be gathered in one vector. After a failure the entries read so far remain in it.
bool DecodeMidiJournal(ByteReader& in, uint32_t& nextSequence, std::vector<MidiJournalEntry>& entries) {
    uint32_t n = 0;
    if (!in.U32(nextSequence) || !in.U32(n) || n > in.Remaining() / kMidiJournalEntryBytes)
        return false;
    for (uint32_t i = 0; i < n; ++i) {
        MidiJournalEntry e;
        uint32_t kind = 0;
        // Reset is the highest kind accepted; a kind added after it in the enum needs this bound
        // moved.
        if (!in.U32(e.sequence) || !in.U32(e.cardMs) || !in.U32(kind) ||
            kind > static_cast<uint32_t>(MidiEntryKind::Reset) || !ReadEvent(in, e.event))
            return false;
        e.kind = static_cast<MidiEntryKind>(kind);
        entries.push_back(e);
    }
    return in.AtEnd();
}

void InstallCardDevices(CardDevices& devices,
                        const std::function<void(uint32_t code, bool journaled, cardmodel::ConnectionHandler handler)>& install) {
    CardDevices* d = &devices;
    install(kDeviceList, false, [d](uint32_t, ByteReader& in, std::vector<uint8_t>& out) {
        if (!in.AtEnd())
            return cardmodel::kErrorInvalidParameter;
        std::vector<CardDeviceState> list;
        for (const CardDevice& device : CardDeviceTable())
            list.push_back({device, d->IsOpen(device.kind, device.id)});
        EncodeDeviceList(list, out);
        return 0u;
    });
    const auto onDevice = [](std::function<uint32_t(DeviceKind, uint32_t, uint32_t)> act) {
        return [act](uint32_t connection, ByteReader& in, std::vector<uint8_t>&) {
            DeviceKind kind{};
            uint32_t id = 0;
            if (!ReadKind(in, kind, id) || !in.AtEnd())
                return cardmodel::kErrorInvalidParameter;
            return act(kind, id, connection);
        };
    };
    // Opening and closing are the requests here that are marked for the request journal; the
    // others pass false.
    install(kDeviceOpen, true, onDevice([d](DeviceKind k, uint32_t id, uint32_t c) { return d->Open(k, id, c); }));
    install(kDeviceClose, true, onDevice([d](DeviceKind k, uint32_t id, uint32_t c) { return d->Close(k, id, c); }));
    install(kMidiOut, false, OnEvents([d](uint32_t id, uint32_t c, const std::vector<midi::Event>& events) {
        return d->MidiOut(id, c, events);
    }));
    install(kMidiOutReset, false,
            OnPort([d](uint32_t id, uint32_t c, std::vector<uint8_t>&) { return d->ResetMidiOut(id, c); }));
    install(kMidiInStart, false,
            OnPort([d](uint32_t id, uint32_t c, std::vector<uint8_t>&) { return d->StartMidiIn(id, c); }));
    install(kMidiInStop, false,
            OnPort([d](uint32_t id, uint32_t c, std::vector<uint8_t>&) { return d->StopMidiIn(id, c); }));
    install(kMidiInRead, false, OnPort([d](uint32_t id, uint32_t c, std::vector<uint8_t>& out) {
        std::vector<midi::Event> events;
        // Asking for no more than kMaxFrameEvents keeps the reply within what ReadEvents accepts
        // at the other end.
        const uint32_t status = d->ReadMidiIn(id, c, kMaxFrameEvents, events);
        if (status == 0)
            AppendEvents(out, events);
        return status;
    }));
    // The connection is dropped here, so injecting does not depend on which connection opened the
    // port.
    install(kMidiInInject, false, OnEvents([d](uint32_t id, uint32_t, const std::vector<midi::Event>& events) {
        return d->InjectMidiIn(id, events);
    }));
    install(kMidiJournal, false, [d](uint32_t, ByteReader& in, std::vector<uint8_t>& out) {
        uint32_t from = 0;
        if (!in.U32(from) || !in.AtEnd())
            return cardmodel::kErrorInvalidParameter;
        EncodeMidiJournal(d->MidiJournal(from), d->NextMidiSequence(), out);
        return 0u;
    });
}

} // namespace card

/*
 * Packs the card's state and its journal into reply bodies and unpacks them again. The encoders
 * append to the output they are given, which may already hold bytes. The decoders read the fields
 * in the order the encoders wrote them, give up at the first one that is missing or out of range,
 * and accept a body just when nothing is left over. Data of varying length travels as a size
 * followed by the contents.
 */
#include "card/Inspection.h"

#include "cardmodel/CardFrame.h"

using namespace common;

namespace card {

using namespace cardmodel;

namespace {

bool ReadBlob(ByteReader& in, std::vector<uint8_t>& blob) {
    uint32_t size = 0;
    const uint8_t* p = nullptr;
    if (!in.U32(size) || !in.Bytes(size, p))
        return false;
    blob.assign(p, p + size);
    return true;
}

void PutBlob(std::vector<uint8_t>& out, const std::vector<uint8_t>& blob) {
    PutU32(out, static_cast<uint32_t>(blob.size()));
    PutBytes(out, blob.data(), blob.size());
}

// The 24 bytes are six 32-bit fields: sequence, code, status, two blob sizes and dataBytes. This
// must match what EncodeJournal writes, or its frame limit is misjudged.
size_t EntryBytes(const JournalEntry& e) {
    return 24 + e.input.size() + e.data.size();
}

} // namespace

void EncodeSnapshot(const CardSnapshot& s, std::vector<uint8_t>& out) {
    PutU32(out, s.pages);
    PutU32(out, s.mapAddress);
    // DecodeSnapshot lists the same seven fields in the same order; a change to one needs the same
    // change in the other.
    for (const WaveChannel& c : s.channels)
        for (uint16_t v : {c.mainLeft, c.mainRight, c.auxLeft, c.auxRight, c.pitch, c.filter4A, c.filter4B})
            PutU16(out, v);
    PutU32(out, static_cast<uint32_t>(s.firmware.bootstrap.size()));
    PutWords(out, s.firmware.bootstrap.data(), s.firmware.bootstrap.size());
    for (uint32_t v : {s.firmware.length, s.firmware.wordsReceived, s.firmware.pieces, s.firmware.ends})
        PutU32(out, v);
    PutU32(out, static_cast<uint32_t>(s.controls.size()));
    for (const auto& [command, value] : s.controls) {
        PutU16(out, command);
        out.push_back(value.extended ? 1 : 0);
        out.push_back(value.extra);
        PutBlob(out, value.data);
    }
}

bool DecodeSnapshot(ByteReader& in, CardSnapshot& s) {
    s = CardSnapshot{};
    if (!in.U32(s.pages) || !in.U32(s.mapAddress))
        return false;
    for (WaveChannel& c : s.channels)
        for (uint16_t* v : {&c.mainLeft, &c.mainRight, &c.auxLeft, &c.auxRight, &c.pitch, &c.filter4A, &c.filter4B})
            if (!in.U16(*v))
                return false;
    uint32_t words = 0;
    const uint8_t* p = nullptr;
    // The word count is bounded before it sizes the vector below.
    if (!in.U32(words) || words > kMaxBlockWords || !in.Bytes(2 * size_t(words), p))
        return false;
    s.firmware.bootstrap.resize(words);
    LoadWords(p, words, s.firmware.bootstrap.data());
    for (uint32_t* v : {&s.firmware.length, &s.firmware.wordsReceived, &s.firmware.pieces, &s.firmware.ends})
        if (!in.U32(*v))
            return false;
    uint32_t count = 0;
    if (!in.U32(count))
        return false;
    for (uint32_t i = 0; i < count; ++i) {
        uint16_t command = 0;
        const uint8_t* flags = nullptr;
        ControlValue value;
        // The first flag byte must be 0 or 1, while the second is the extra byte and may hold any
        // value.
        if (!in.U16(command) || !in.Bytes(2, flags) || flags[0] > 1 || !ReadBlob(in, value.data))
            return false;
        value.extended = flags[0] == 1;
        value.extra = flags[1];
        s.controls[command] = std::move(value);
    }
    return in.AtEnd();
}

size_t EncodeJournal(const std::vector<JournalEntry>& entries, uint32_t nextSequence, std::vector<uint8_t>& out) {
    // The count's place is kept as an offset, since appending may move the buffer. It is written
    // as 0 and patched after the loop, once the number of entries that fit is known.
    const size_t countAt = out.size() + 4;
    PutU32(out, nextSequence);
    PutU32(out, 0);
    size_t used = kFrameHeaderBytes + out.size();
    size_t n = 0;
    for (const JournalEntry& e : entries) {
        // Stops at the first entry that does not fit, even if a later one would, so the entries
        // sent are an unbroken run from the front of the list.
        if (used + EntryBytes(e) > kMaxFrameBytes)
            break;
        PutU32(out, e.sequence);
        PutU32(out, e.code);
        PutU32(out, e.status);
        PutBlob(out, e.input);
        PutBlob(out, e.data);
        PutU32(out, e.dataBytes);
        used += EntryBytes(e);
        ++n;
    }
    StoreU32(out.data() + countAt, static_cast<uint32_t>(n));
    return n;
}

// Entries are appended as they are read, so after a failure the list still holds those before the
// bad one. An entry's data is either empty or exactly dataBytes long.
bool DecodeJournal(ByteReader& in, uint32_t& nextSequence, std::vector<JournalEntry>& entries) {
    uint32_t count = 0;
    if (!in.U32(nextSequence) || !in.U32(count))
        return false;
    for (uint32_t i = 0; i < count; ++i) {
        JournalEntry e{};
        if (!in.U32(e.sequence) || !in.U32(e.code) || !in.U32(e.status) || !ReadBlob(in, e.input) ||
            !ReadBlob(in, e.data) || !in.U32(e.dataBytes) || (!e.data.empty() && e.data.size() != e.dataBytes))
            return false;
        entries.push_back(std::move(e));
    }
    return in.AtEnd();
}

} // namespace card

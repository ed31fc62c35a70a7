#include "RmiSplit.h"

#include <cstring>
#include <vector>

#include "BankSlots.h"

namespace tessaly {

namespace {

struct SChunk {
    uint64_t data = 0;  // offset of the chunk's data
    uint32_t size = 0;
};

uint32_t U32(const uint8_t* p) { return uint32_t(p[0]) | uint32_t(p[1]) << 8 | uint32_t(p[2]) << 16 | uint32_t(p[3]) << 24; }

bool ReadHeader(IRiffInput& input, uint64_t at, char id[4], uint32_t* size) {
    uint8_t header[8];
    if (input.ReadAt(at, header, 8) != 8)
        return false;
    std::memcpy(id, header, 4);
    *size = U32(header + 4);
    return true;
}

// Looks for chunk `id` from *position up to `end` (chunks are word aligned); `form`,
// when given, must follow the header (a nested "RIFF"). On success *position is just
// past the chunk.
bool FindChunk(IRiffInput& input, uint64_t* position, uint64_t end, const char* id, const char* form, SChunk* found) {
    uint64_t at = *position;
    while (at + 8 <= end) {
        char name[4];
        uint32_t size = 0;
        if (!ReadHeader(input, at, name, &size))
            return false;
        const uint64_t next = at + 8 + size + (size & 1);
        if (std::memcmp(name, id, 4) == 0) {
            char type[4];
            if (!form || (size >= 4 && input.ReadAt(at + 8, type, 4) == 4 && std::memcmp(type, form, 4) == 0)) {
                found->data = at + 8;
                found->size = size;
                *position = next;
                return true;
            }
        }
        at = next;
    }
    return false;
}

bool Copy(IRiffInput& input, uint64_t from, uint32_t size, IChunkOutput& output, const char* name,
          const RmiProgress& progress, std::string* message) {
    std::vector<uint8_t> piece(kRmiPieceSize);
    for (uint32_t done = 0; done < size;) {
        if (progress && !progress(Format("Reading \"%s\" chunk %d Percent done...", name,
                                         static_cast<int>(uint64_t(done) * 100 / size)))) {
            message->clear();
            return false;
        }
        const uint32_t count = size - done < kRmiPieceSize ? size - done : kRmiPieceSize;
        if (input.ReadAt(from + done, piece.data(), count) != count) {
            *message = Format("Can't read data in \"%s\" chunk! Exiting...", name);
            return false;
        }
        if (!output.Write(piece.data(), count)) {
            *message = Format("Can't write data of \"%s\" chunk! Exiting...", name);
            return false;
        }
        done += count;
    }
    return true;
}

} // namespace

SRmiResult SplitRmi(IRiffInput& input, IChunkOutput& bankOutput, IChunkOutput& midiOutput, const RmiProgress& progress) {
    SRmiResult result;
    char id[4];
    uint32_t riffSize = 0;
    SChunk data;
    uint64_t position = 12;
    const bool riff = ReadHeader(input, 0, id, &riffSize) && std::memcmp(id, "RIFF", 4) == 0 && riffSize >= 4;
    const uint64_t end = riff ? 8 + uint64_t(riffSize) : 0;
    if (!riff || !FindChunk(input, &position, end, "data", nullptr, &data)) {
        result.message = "Can't open \"data\" chunk! Exiting...";
        return result;
    }
    if (!Copy(input, data.data, data.size, midiOutput, "data", progress, &result.message))
        return result;
    const uint64_t afterData = position;
    SChunk bank;
    if (FindChunk(input, &position, end, "drsb", nullptr, &bank)) {
        if (Copy(input, bank.data, bank.size, bankOutput, "drsb", progress, &result.message))
            result.bank = ERmiBank::CompiledBank;
        return result;
    }
    position = afterData;
    if (FindChunk(input, &position, end, "RIFF", "DLS ", &bank)) {
        // A DLS file is the whole chunk, header included.
        if (Copy(input, bank.data - 8, bank.size + 8, bankOutput, "RIFF", progress, &result.message))
            result.bank = ERmiBank::DlsCollection;
        return result;
    }
    result.message = "Can't open \"drsb\" chunk! Exiting...";
    return result;
}

} // namespace tessaly

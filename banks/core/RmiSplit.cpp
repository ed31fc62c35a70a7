#include "RmiSplit.h"

#include <algorithm>
#include <limits>
#include <vector>

#include "format/Message.h"
#include "format/Riff.h"

namespace tessaly {

namespace {

using toolkit::ByteSink;
using toolkit::ByteSource;
using toolkit::RiffChunk;

// Looks for chunk `id` (with the form `form` when given: a nested "RIFF") from *position
// up to `end`; the walk ends at the first chunk the reader refuses. On success *position
// is just past the chunk.
bool FindChunk(ByteSource& input, uint64_t* position, uint64_t end, const char* id, const char* form,
               RiffChunk* found) {
    std::string ignored;
    RiffChunk chunk;
    for (uint64_t at = *position; at < end; at = std::min(end, chunk.End() + (chunk.length & 1u))) {
        if (!toolkit::ReadRiffChunk(input, at, end, chunk, ignored))
            return false;
        if (chunk.Is(id) && (!form || chunk.type == form)) {
            *found = chunk;
            *position = std::min(end, chunk.End() + (chunk.length & 1u));
            return true;
        }
    }
    return false;
}

bool Copy(ByteSource& input, uint64_t from, uint32_t size, ByteSink& output, const char* name,
          const RmiProgress& progress, std::string* message) {
    std::vector<uint8_t> piece(kRmiPieceSize);
    for (uint32_t done = 0; done < size;) {
        if (progress && !progress(toolkit::Format("Reading \"%s\" chunk %d Percent done...", name,
                                                  static_cast<int>(uint64_t(done) * 100 / size)))) {
            message->clear();
            return false;
        }
        const uint32_t count = std::min(size - done, kRmiPieceSize);
        if (!input.ReadExact(from + done, piece.data(), count)) {
            *message = toolkit::Format("Can't read data in \"%s\" chunk! Exiting...", name);
            return false;
        }
        if (!output.Write(piece.data(), count)) {
            *message = toolkit::Format("Can't write data of \"%s\" chunk! Exiting...", name);
            return false;
        }
        done += count;
    }
    return true;
}

} // namespace

SRmiResult SplitRmi(ByteSource& input, ByteSink& bankOutput, ByteSink& midiOutput, const RmiProgress& progress) {
    SRmiResult result;
    std::string ignored;
    RiffChunk riff, data;
    // The outer chunk's length is taken as it stands: a cut file fails when its data
    // is read, naming the chunk.
    const bool isRiff =
        toolkit::ReadRiffChunk(input, 0, std::numeric_limits<uint64_t>::max(), riff, ignored) && riff.Is("RIFF");
    uint64_t position = riff.ChildrenOffset();
    if (!isRiff || !FindChunk(input, &position, riff.End(), "data", nullptr, &data)) {
        result.message = "Can't open \"data\" chunk! Exiting...";
        return result;
    }
    if (!Copy(input, data.DataOffset(), data.length, midiOutput, "data", progress, &result.message))
        return result;
    const uint64_t afterData = position;
    RiffChunk bank;
    if (FindChunk(input, &position, riff.End(), "drsb", nullptr, &bank)) {
        if (Copy(input, bank.DataOffset(), bank.length, bankOutput, "drsb", progress, &result.message))
            result.bank = ERmiBank::CompiledBank;
        return result;
    }
    position = afterData;
    if (FindChunk(input, &position, riff.End(), "RIFF", "DLS ", &bank)) {
        // A DLS file is the whole chunk, header included.
        if (Copy(input, bank.offset, bank.length + toolkit::kRiffChunkHeader, bankOutput, "RIFF", progress,
                 &result.message))
            result.bank = ERmiBank::DlsCollection;
        return result;
    }
    result.message = "Can't open \"drsb\" chunk! Exiting...";
    return result;
}

} // namespace tessaly

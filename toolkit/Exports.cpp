// The exported free functions: thin adapters from the C interface of Brisane.h to the
// portable format core. Nothing thrown inside leaves an export.
#include "Brisane.h"

#include <algorithm>
#include <cstddef>
#include <cstring>

#include "ToolkitMessage.h"
#include "common/ByteOrder.h"
#include "format/Chunk.h"
#include "format/IndexTables.h"
#include "format/InstrumentList.h"

// AddName and AddPcm hand the caller's tables to the core as they are, so a record of another size
// would shift every entry after the first.
static_assert(sizeof(instyp) == sizeof(toolkit::InstrumentRecord), "instyp is 28 bytes");
static_assert(sizeof(pcmtyp) == sizeof(toolkit::WaveRecord), "pcmtyp is 44 bytes");

namespace {

const toolkit::MessageSink g_messages = brisane::ShowToolkitMessage;

// WriteFile can succeed with fewer bytes than asked for, so the count is compared too.
BOOL WriteAll(HANDLE file, const void* data, DWORD size) {
    DWORD written = 0;
    return ::WriteFile(file, data, size, &written, nullptr) && written == size;
}

} // namespace

BRISANE_API void SetToolkitMessageRoutine(BRISANEMESSAGEPROC routine) { brisane::SetMessageRoutine(routine); }

// Returns 1 with the line filled and *position behind the statement. At the end of the list it
// returns 0 and sets *position to size; a null argument or an exception also gives 0 but leaves
// *position alone.
BRISANE_API int inpget(const char* text, DWORD size, DWORD* position, SInpLine* line) {
    if (text == nullptr || position == nullptr || line == nullptr)
        return 0;
    try {
        std::size_t at = *position;
        toolkit::ListStatement statement;
        if (!toolkit::NextListStatement(std::string_view(text, size), at, statement, g_messages)) {
            *position = size;
            return 0;
        }
        *position = static_cast<DWORD>(at);
        // Zeroing first keeps the name terminated, as at most one byte less than the field is
        // copied; a longer name is cut.
        std::memset(line, 0, sizeof *line);
        std::memcpy(line->name, statement.name.data(), std::min(statement.name.size(), sizeof line->name - 1));
        line->named = statement.named;
        line->keyword = statement.keyword;
        line->count = statement.count;
        for (int i = 0; i < toolkit::kMaxListNumbers; ++i)
            line->numbers[i] = statement.numbers[i];
        line->syntaxError = statement.syntaxError;
        return 1;
    } catch (...) {
        return 0;
    }
}

// An exception comes back as kIndexBadName, because the return code is the caller's only sign of
// failure.
BRISANE_API int AddName(const char* name, DWORD checkSum, instyp* table, DWORD* count, DWORD offset) {
    try {
        return toolkit::AddInstrumentName(name, checkSum, table, count, offset);
    } catch (...) {
        return toolkit::kIndexBadName;
    }
}

BRISANE_API int AddPcm(const char* name, DWORD first, DWORD last, DWORD width, DWORD checkSum, pcmtyp* table,
                       DWORD* count, DWORD offset) {
    try {
        return toolkit::AddWave(name, first, last, width, checkSum, table, count, offset, g_messages);
    } catch (...) {
        return toolkit::kIndexBadName;
    }
}

// Takes its arguments in the form of a qsort comparison; both must point to whole records, as
// neither is tested for null.
BRISANE_API int comppcml(const void* a, const void* b) {
    return toolkit::CompareWaveLength(*static_cast<const pcmtyp*>(a), *static_cast<const pcmtyp*>(b));
}

BRISANE_API const char* tstrstr(const char* data, DWORD size, const char* tag) {
    if (data == nullptr || tag == nullptr)
        return nullptr;
    const auto* bytes = reinterpret_cast<const std::uint8_t*>(data);
    return reinterpret_cast<const char*>(toolkit::FindTag(bytes, size, tag));
}

// An identifier that is too short is refused before anything is written, so WriteAll does not read
// past its end.
BRISANE_API BOOL PutChunkName(HANDLE file, const char* id) {
    if (id == nullptr || toolkit::detail::BoundedLength(id, toolkit::kChunkIdSize) != toolkit::kChunkIdSize)
        return FALSE;
    return WriteAll(file, id, toolkit::kChunkIdSize);
}

// The value goes through a byte buffer so that StoreU32 sets the byte order in the file, not the
// processor.
BRISANE_API BOOL PutLong(HANDLE file, DWORD value) {
    std::uint8_t bytes[4];
    common::StoreU32(bytes, value);
    return WriteAll(file, bytes, sizeof bytes);
}

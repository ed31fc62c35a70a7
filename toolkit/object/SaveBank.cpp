// MakeSoundBk: the whole ".94k" written from the lists, the working list and the files
// of the bank directory. The old bank is read, never written: the new one is assembled
// under "94k.tmp" beside the target and takes the target's place only when complete.
#include <algorithm>
#include <map>
#include <optional>

#include "Brisane.h"
#include "common/Text.h"
#include "format/Bank94k.h"
#include "format/CheckSum.h"
#include "format/Chunk.h"
#include "format/FilePlace.h"
#include "object/ListText.h"
#include "object/ObjectGuard.h"
#include "object/ObjectHost.h"
#include "object/WorkFiles.h"

using namespace toolkit;

namespace {

constexpr std::size_t kCopyBlock = 128 * 1024;
constexpr unsigned kSavingInstrument = 23052;
constexpr unsigned kSavingDrumSet = 23053;
constexpr unsigned kSavingWave = 23054;
// The largest length the 32-bit size argument of WriteChunkHeader can carry, 4294967295 bytes.
constexpr std::uint64_t kMaxChunkLength = 0xFFFFFFFFu;

// Used by Progress when the host has no text of its own; the native host returns an empty string
// for every id. An id that is neither of the two cases gets the wave text.
const char* EnglishText(unsigned id) {
    switch (id) {
    case kSavingInstrument:
        return "Saving instrument number %d...";
    case kSavingDrumSet:
        return "Saving drumset number %d...";
    default:
        return "Saving PCM number %d...";
    }
}

// `pattern` with its first "%d" replaced by `number` and "%%" by '%'. Texts come from
// the program's string table, so they are not handed to printf.
std::string FillNumber(const std::string& pattern, int number) {
    // One pass from left to right: "Saving PCM number %d..." with 3 gives "Saving PCM number
    // 3...". A second "%d", a '%' before another character and a '%' at the very end are copied as
    // they are.
    std::string text;
    bool filled = false;
    for (std::size_t i = 0; i < pattern.size(); ++i) {
        if (pattern[i] == '%' && i + 1 < pattern.size()) {
            const char next = pattern[i + 1];
            if (next == '%' || (next == 'd' && !filled)) {
                text += next == '%' ? std::string("%") : std::to_string(number);
                filled |= next == 'd';
                // Steps over the character after '%' as well. Thus "%%d" yields "%d": the second
                // '%' is used up and cannot pair with the 'd'.
                ++i;
                continue;
            }
        }
        text += pattern[i];
    }
    return text;
}

// Appends the whole of `file` as a chunk `id`.
CopyStatus AppendFileChunk(FileSource& file, const char* id, ByteSink& sink) {
    // The size is tested before the cast, which would otherwise cut it to its low 32 bits and
    // write a wrong length. A file that is too large gives the same status as a failed header
    // write, with nothing appended.
    if (file.Size() > kMaxChunkLength || !WriteChunkHeader(sink, id, static_cast<std::uint32_t>(file.Size())))
        return CopyStatus::ShortWrite;
    return CopyBytes(file, 0, file.Size(), sink, kCopyBlock);
}

// Copies the chunk at `offset` of the old bank, header and data.
bool CopyOldChunk(ByteSource& old, std::uint64_t offset, ByteSink& sink) {
    ChunkHeader chunk;
    // The header is read only for its length. The copy starts again at the header, so the chunk
    // arrives with its id and length unchanged.
    return ReadChunkHeader(old, offset, chunk) &&
           CopyBytes(old, offset, kChunkHeaderSize + chunk.length, sink, kCopyBlock) == CopyStatus::Ok;
}

// Removes the files of a save that did not become the bank.
class SaveFiles {
public:
    explicit SaveFiles(std::initializer_list<std::string> paths) : paths_(paths) {}
    ~SaveFiles() {
        // Runs on every way out of SaveBank, after a success too, when the chunk files have served
        // their purpose.
        for (const std::string& path : paths_)
            RemoveFile(path);
    }
    SaveFiles(const SaveFiles&) = delete;
    SaveFiles& operator=(const SaveFiles&) = delete;

private:
    std::vector<std::string> paths_;
};

} // namespace

// What a save works on: copies of the lists that take the place of the object's only
// when the bank is in place, and the chunk files being filled.
struct CCompileBanksObject::SaveJob {
    InstrumentList instruments;
    InstrumentList drums;
    WaveList waves;
    std::optional<FileSource> old;  // closed before the new bank takes the target's place
    UserBank oldBank;
    FileSink instrumentChunks;
    FileSink waveChunks;
    // Entries stand in the order in which their chunks were appended to instrumentChunks.
    std::vector<InstrumentIndexEntry> instrumentIndex;
    std::vector<WaveIndexEntry> waveIndex;
    // Holds positions, not pointers, because instrumentIndex may move its entries as it grows.
    std::map<std::string, std::size_t> stored;  // instrument name -> its entry in instrumentIndex
};

int CCompileBanksObject::MakeSoundBk(const std::string& name, int flag, const char* outputPath) {
    // The conditional builds a new string in both cases, so the target SaveBank receives is not
    // bankPath_ itself and stays valid while SetBank replaces that member. It is built inside the
    // guard, so running out of memory here also gives 0.
    return Guard(0, [&] { return SaveBank(name, flag, outputPath != nullptr ? std::string(outputPath) : bankPath_); });
}

long CCompileBanksObject::Progress(unsigned id, int number) {
    std::string pattern = host_->LoadText(id);
    if (pattern.empty())
        pattern = EnglishText(id);
    const std::string text = FillNumber(pattern, number);
    return DisplayMessageAndTestOut(text.c_str(), static_cast<std::uint32_t>(number));
}

// Chunks are collected in two files first, because the bank header is written from the finished
// indexes and the instrument byte count, which are known only once every entry is stored. Until
// the final swaps only the copies in the job change, so an early return leaves the lists alone.
int CCompileBanksObject::SaveBank(const std::string& name, int flag, const std::string& target) {
    const std::string targetDirectory = common::DirectoryOf(target);
    const std::string instrumentPath = InBankDirectory(kInstrumentChunks);
    const std::string wavePath = InBankDirectory(kWaveChunks);
    const std::string newBankPath = targetDirectory + kNewBank;
    // Declared before the job so that it is destroyed after it: the streams in the job go first,
    // then the files are removed. Windows can refuse to delete a file that is still open.
    const SaveFiles cleanUp{instrumentPath, wavePath, newBankPath};

    SaveJob job;
    job.instruments = instruments_;
    job.drums = drums_;
    job.waves = waves_;
    if (!job.instrumentChunks.Create(instrumentPath) || !job.waveChunks.Create(wavePath)) {
        Message("Can't open temporary file");
        return 0;
    }
    job.old.emplace();
    // Reads from the current bank path even when the target is another file, since unchanged
    // chunks exist only there. The file must open even if every entry is new.
    if (!job.old->Open(bankPath_)) {
        Message("Can't open User Bank File");
        return 0;
    }
    if (!ReadUserBank(*job.old, job.oldBank, Sink()))
        return 0;

    // Every entry is reported first; an answer of 0 cancels the save.
    const auto storeAll = [&](auto& entries, unsigned text, auto store) {
        // Counting restarts at 0 for each of the three lists.
        int number = 0;
        for (auto& entry : entries)
            if (Progress(text, number++) == 0 || !(this->*store)(job, entry))
                return false;
        return true;
    };
    // The evaluation order is the chunk order. Instruments and drum-set instruments share one
    // chunk file and one name map, so a drum-set instrument already stored for a program adds no
    // second chunk.
    if (!storeAll(job.instruments, kSavingInstrument, &CCompileBanksObject::StoreInstrument) ||
        !storeAll(job.drums, kSavingDrumSet, &CCompileBanksObject::StoreInstrument) ||
        !storeAll(job.waves, kSavingWave, &CCompileBanksObject::StoreWave))
        return 0;
    // Taken after both lists that feed the instrument chunks are stored, so it is their full
    // length.
    const std::uint64_t instrumentBytes = job.instrumentChunks.Written();
    if (!job.instrumentChunks.Close() || !job.waveChunks.Close()) {
        Message("Not enough place on disk for sound bank ");
        return 0;
    }
    // The target may be this very file, and Windows can refuse to replace a file that is open.
    job.old.reset();

    std::string list;
    if (!ReadWholeFile(InBankDirectory(kWorkingList), list)) {
        Message("Can' find file 94L.tmp");
        return 0;
    }
    if (!WriteNewBank(job, name, flag, list, instrumentBytes, newBankPath))
        return 0;

    // A bank saved into another directory keeps being edited there.
    const bool moves = targetDirectory != bankDirectory_;
    const std::string movedList = targetDirectory + kWorkingList;
    // Only the map header changes, to name the new directory; the rest of the list is carried
    // over. The list is written before the bank is put in place, so a failure here leaves the
    // target untouched.
    if (moves && !WriteWholeFile(movedList, WorkingListHeader(targetDirectory) + std::string(WithoutMapHeader(list)))) {
        Message("Error in create 94L file");
        return 0;
    }
    std::string error;
    // The step that commits the save. If it fails, the list written for the new directory is taken
    // away again.
    if (!PutFileInPlace(newBankPath, target, error)) {
        Message(Format("Can't update file %s. %s", target.c_str(), error.c_str()));
        if (moves)
            RemoveFile(movedList);
        return 0;
    }
    // The former entries now belong to the job and are freed on return, so a pointer or reference
    // to an entry taken before a successful save must not be used afterwards.
    instruments_.swap(job.instruments);
    drums_.swap(job.drums);
    waves_.swap(job.waves);
    SetBank(target);
    saved_ = 1;
    return 1;
}

bool CCompileBanksObject::StoreInstrument(SaveJob& job, Inst_typ& entry) {
    // Each instrument file is stored once, whatever number of programs and drum keys use it.
    if (const auto known = job.stored.find(entry.name); known != job.stored.end()) {
        // A repeated name shares the chunk already stored. An instrument on programs 0 and 5 is
        // copied for the first, and the second only takes over its checksum and offset.
        entry.checkSum = job.instrumentIndex[known->second].checkSum;
        entry.offset = job.instrumentIndex[known->second].offset;
        entry.isNew = 0;
        return true;
    }
    // Read before anything is appended, so it is where this chunk will start, counted from the
    // beginning of the instrument chunk file: 0 for the first, 1000 once 1000 bytes are written.
    const std::uint64_t offset = job.instrumentChunks.Written();
    InstrumentIndexEntry index;
    index.offset = static_cast<std::uint32_t>(offset);
    if (entry.isNew) {
        const std::string path = InBankDirectory(entry.name + ".94i");
        FileSource file;
        if (!file.Open(path)) {
            Message(Format("Can' find file %s", path.c_str()));
            return false;
        }
        const std::optional<std::uint32_t> checkSum = InstrumentCheckSum(file);
        if (!checkSum) {
            Message(Format("Can't compute %s check sum...", path.c_str()));
            return false;
        }
        if (!MakeIndexName(entry.name, "94i", index.name)) {
            Message(Format("AddIns : instrument name %s is empty or longer than 13 char. Can't add this instrument...",
                           entry.name.c_str()));
            return false;
        }
        index.checkSum = *checkSum;
        const CopyStatus copied = AppendFileChunk(file, ".94I", job.instrumentChunks);
        if (copied != CopyStatus::Ok) {
            Message(Format(copied == CopyStatus::NoMemory ? "Out of memory. Can't allocate buffer for %s"
                                                          : "Error in reading instrument %s",
                           path.c_str()));
            return false;
        }
    } else {
        if (job.oldBank.isNew) {
            Message(Format("Instrument %s not new whereas it is a new sound bank", entry.name.c_str()));
            return false;
        }
        const auto& stored = job.oldBank.instruments;
        // Index names are reduced by ShortName before the comparison, because list entries hold
        // the name without its extension.
        const auto old = std::find_if(stored.begin(), stored.end(), [&](const InstrumentIndexEntry& candidate) {
            return ShortName(candidate.name) == entry.name;
        });
        if (old == stored.end()) {
            Message(Format("%s not found in INSX", entry.name.c_str()));
            return false;
        }
        if (!CopyOldChunk(*job.old, old->offset, job.instrumentChunks)) {
            Message(Format("Error in reading instrument %s", entry.name.c_str()));
            return false;
        }
        // The chunk is copied unchanged, so its index name and checksum are carried over, not
        // computed again.
        index.name = old->name;
        index.checkSum = old->checkSum;
    }
    // The size before push_back is the position the new entry is about to take: 0 for the first
    // instrument.
    job.stored[entry.name] = job.instrumentIndex.size();
    job.instrumentIndex.push_back(index);
    entry.checkSum = index.checkSum;
    entry.offset = index.offset;
    entry.isNew = 0;
    return true;
}

// Unlike StoreInstrument, it looks for no earlier entry of the same name: each wave in the list
// gets its own chunk and index entry. The checksum comes from the list entry, not from the file.
bool CCompileBanksObject::StoreWave(SaveJob& job, Pcm_typ& wave) {
    const std::uint64_t offset = job.waveChunks.Written();
    if (wave.isNew) {
        const char* id = WaveChunkId(IndexType(wave.name));
        if (id == nullptr) {
            Message(Format("pcm type unknown (neither smp nor wav) (%s)", wave.name.c_str()));
            return false;
        }
        const std::string fileName = WaveFileName(wave.name);
        FileSource file;
        if (!file.Open(InBankDirectory(fileName))) {
            Message(Format("Can't open file (%s)", fileName.c_str()));
            return false;
        }
        if (AppendFileChunk(file, id, job.waveChunks) != CopyStatus::Ok) {
            Message(Format("Error in reading pcm %s", fileName.c_str()));
            return false;
        }
    } else {
        if (job.oldBank.isNew) {
            Message(Format("pcm %s not new whereas it is a new sound bank", wave.name.c_str()));
            return false;
        }
        const auto& stored = job.oldBank.waves;
        const auto old = std::find_if(stored.begin(), stored.end(), [&](const WaveIndexEntry& candidate) {
            // Name and width must both match, so an 8-bit and a 16-bit wave of one name stay
            // distinct. The name is compared in its padded index form.
            return candidate.name == wave.name && candidate.width == wave.width;
        });
        if (old == stored.end()) {
            Message(Format("%s not found in PCMX", wave.name.c_str()));
            return false;
        }
        if (!CopyOldChunk(*job.old, old->offset, job.waveChunks)) {
            Message(Format("Error in reading pcm %s", wave.name.c_str()));
            return false;
        }
    }
    wave.isNew = 0;
    wave.offset = static_cast<std::uint32_t>(offset);
    // The values follow the field order of WaveIndexEntry, where the reference count comes before
    // the width, unlike in Pcm_typ.
    job.waveIndex.push_back(WaveIndexEntry{wave.name, wave.first, wave.last, wave.checkSum, wave.refCount, wave.width,
                                           wave.offset});
    return true;
}

bool CCompileBanksObject::WriteNewBank(SaveJob& job, const std::string& name, int flag, const std::string& list,
                                       std::uint64_t instrumentBytes, const std::string& path) {
    FileSink out;
    if (!out.Create(path)) {
        Message(Format("Can't create User Bank File (%s)", path.c_str()));
        return false;
    }
    // The cast keeps the low byte of the flag: 257 is stored as 1.
    if (!WriteUserBankHeader(out, name, static_cast<std::uint8_t>(flag), job.instrumentIndex, job.waveIndex, list,
                             instrumentBytes, Sink()))
        return false;
    // Instruments must come before waves: wave offsets count from the start of their own chunk
    // file, and the header was given the instrument length. Both files are opened again by name,
    // so SaveBank closes their sinks beforehand.
    for (const std::string& chunks : {InBankDirectory(kInstrumentChunks), InBankDirectory(kWaveChunks)}) {
        FileSource source;
        if (!source.Open(chunks) || CopyBytes(source, 0, source.Size(), out, kCopyBlock) != CopyStatus::Ok) {
            Message("Not enough place on disk for sound bank ");
            return false;
        }
    }
    // Closing is tested as well as writing, so a bank that could not be finished is never put in
    // place of the target.
    if (!out.Close()) {
        Message("Not enough place on disk for sound bank ");
        return false;
    }
    return true;
}

/*
 * Compiles an instrument list into a 94k description file. CConverter::Run reads the list
 * statement by statement; TakeInstrument indexes each named instrument and, through TakeWave, the
 * waves it refers to, appending new files as chunks to two work files. WriteDescription then
 * writes the header with both indexes and the list text, followed by the two chunk blocks. The
 * result is built under a temporary name and put in place last. The converter's destructor removes
 * leftover work files, whether the run succeeded, failed or was stopped.
 */
#include "ListConverter.h"

#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <vector>

#include "format/Bank94k.h"
#include "format/ByteStream.h"
#include "format/CheckSum.h"
#include "format/FilePlace.h"
#include "format/Chunk.h"
#include "format/IndexTables.h"
#include "format/Instrument94i.h"
#include "format/InstrumentList.h"
#include "format/Message.h"

namespace tessaly {

using namespace toolkit;

namespace {

constexpr std::size_t kCopyBlock = 8192;
constexpr const char* kInstrumentChunks = "94i.tmp";
constexpr const char* kWaveChunks = "smp.tmp";

bool IsSeparator(char c) { return c == '\\' || c == '/'; }

std::string FolderOf(const std::string& path) {
    const size_t separator = path.find_last_of("\\/");
    return separator == std::string::npos ? std::string() : path.substr(0, separator + 1);
}

bool IsAbsolute(const std::string& path) {
    // A drive letter is enough, so "C:banks" counts as absolute too.
    return (!path.empty() && IsSeparator(path[0])) || (path.size() > 1 && path[1] == ':');
}

// A folder named in the list's map header: relative ones are taken from the list's own
// folder, and a missing separator at the end is added.
std::string HeaderFolder(const std::string& named, const std::string& listFolder) {
    // With a list in "C:\lists\", the name "inst " becomes "C:\lists\inst\" and an empty name
    // gives the list's own folder. "D:\snd" only gains its separator.
    std::string folder = named;
    while (!folder.empty() && (folder.back() == ' ' || folder.back() == '\t'))
        folder.pop_back();
    if (!folder.empty() && !IsSeparator(folder.back()))
        folder += '\\';
    return IsAbsolute(folder) ? folder : listFolder + folder;
}

// Carries out one conversion and is then discarded: the indexes, counts and work files build up
// over Run and are not reset.
class CConverter {
public:
    CConverter(const std::string& listPath, const std::string& descriptionPath, const SConvertHooks& hooks)
        : listPath_(listPath), descriptionPath_(descriptionPath), hooks_(hooks) {}
    ~CConverter() { RemoveWorkFiles(); }

    bool Run();

private:
    // Returns false so that callers can report and leave in one statement. The message hook is
    // optional.
    bool Fail(const std::string& text) {
        if (hooks_.message)
            hooks_.message(text);
        return false;
    }
    void RemoveWorkFiles();
    bool TakeInstrument(const std::string& name);
    bool TakeWave(const WaveReference& wave, const std::string& instrument);
    bool AppendFile(ByteSink& sink, const char* id, const std::string& path, const char* shortWrite,
                    const std::string& name);
    bool WriteDescription(const std::string& list);

    std::string listPath_;
    std::string descriptionPath_;
    // Held by reference, so the hooks must outlive the converter.
    const SConvertHooks& hooks_;
    // The list's own folder, which is the base for relative folders named in its headers.
    std::string folder_;
    // Starts as the list's folder and changes with each "ins" header, so it applies to the
    // instruments that follow. waveFolder_ does the same for "pcm" headers.
    std::string instrumentFolder_;
    std::string waveFolder_;
    std::string workFolder_;
    std::vector<InstrumentRecord> instruments_;
    // The number of valid records. The vector can hold one spare record beyond it, so loops must
    // use this count and not size(); the same goes for waveCount_.
    std::uint32_t instrumentCount_ = 0;
    std::vector<WaveRecord> waves_;
    std::uint32_t waveCount_ = 0;
    FileSink instrumentChunks_;
    FileSink waveChunks_;
    bool workFilesMade_ = false;
    // Names the unfinished output while there is one to delete; empty otherwise.
    std::string temporary_;
};

void CConverter::RemoveWorkFiles() {
    // The sinks are closed first, since Windows generally refuses to delete a file that is still
    // open.
    instrumentChunks_.Close();
    waveChunks_.Close();
    if (workFilesMade_) {
        std::remove((workFolder_ + kInstrumentChunks).c_str());
        std::remove((workFolder_ + kWaveChunks).c_str());
    }
    if (!temporary_.empty())
        std::remove(temporary_.c_str());
}

bool CConverter::AppendFile(ByteSink& sink, const char* id, const std::string& path, const char* shortWrite,
                            const std::string& name) {
    FileSource file;
    if (!file.Open(path))
        return Fail(Format("%s  (%s)\n", path.c_str(), name.c_str()) + SystemReason(errno));
    // The chunk header stores the length in 32 bits, so a larger file cannot be described.
    if (file.Size() > 0xFFFFFFFFu)
        return Fail(Format(shortWrite, name.c_str()));
    // The file is stored whole behind a header giving its size. `shortWrite` is a format with one
    // string argument, which lets both callers word their own message.
    if (!WriteChunkHeader(sink, id, static_cast<std::uint32_t>(file.Size())) ||
        CopyBytes(file, 0, file.Size(), sink, 1024) != CopyStatus::Ok)
        return Fail(Format(shortWrite, name.c_str()));
    return true;
}

bool CConverter::TakeWave(const WaveReference& wave, const std::string& instrument) {
    const std::string fileName = WaveFileName(wave.name);
    const std::string path = waveFolder_ + fileName;
    FileSource file;
    if (!file.Open(path))
        return Fail(Format("%s  (%s)\n", path.c_str(), instrument.c_str()) + SystemReason(errno));
    const std::uint32_t checkSum = WaveCheckSum(file);
    // AddWave works on a raw array, so room for one more record is made beforehand. When the wave
    // is already known, the spare record is reused next time.
    waves_.resize(waveCount_ + 1);
    // The bytes written so far are the offset at which this wave's chunk will start, so the index
    // entry must be made before AppendFile adds to the sink.
    const int result = AddWave(wave.name.c_str(), wave.first, wave.last, wave.width, checkSum, waves_.data(),
                               &waveCount_, static_cast<std::uint32_t>(waveChunks_.Written()), hooks_.message);
    if (result == kIndexDiffers)
        return Fail(Format("Redefinition of pcm (%s, %s)", fileName.c_str(), instrument.c_str()));
    if (result == kIndexBadName)
        return Fail(Format("Bad name (%s)", fileName.c_str()));
    // Every use of a wave counts; its file is stored once.
    if (result == kIndexSame)
        return true;
    const char* id = WaveChunkId(IndexType(wave.name));
    if (id == nullptr)
        return Fail(Format("pcm type unknown (neither smp nor wav) (%s)", fileName.c_str()));
    return AppendFile(waveChunks_, id, path, "Not enough place on disk for pcm (%s)", fileName);
}

bool CConverter::TakeInstrument(const std::string& name) {
    const std::string path = instrumentFolder_ + name + ".94i";
    FileSource file;
    if (!file.Open(path))
        return Fail(Format("error; %s (%s)\n", SystemReason(errno).c_str(), name.c_str()));
    // A missing check sum is entered as 0 and does not stop the conversion here; the length check
    // below decides whether the file is usable.
    const std::optional<std::uint32_t> checkSum = InstrumentCheckSum(file);
    instruments_.resize(instrumentCount_ + 1);
    // The offset passed stays right although waves are handled before the instrument is appended,
    // because their chunks go to the other work file.
    const int result = AddInstrumentName(name.c_str(), checkSum.value_or(0), instruments_.data(), &instrumentCount_,
                                         static_cast<std::uint32_t>(instrumentChunks_.Written()));
    if (result == kIndexDiffers)
        return Fail(Format("Redifinition of instrument (%s)", name.c_str()));
    if (result == kIndexBadName)
        return Fail(Format("Bad name (%s)", name.c_str()));
    // Remembered for later, because a repeated instrument still has its waves counted below.
    const bool isNew = result != kIndexSame;

    // The data is the length stated at offset 4 from offset 8 on; a file holding less
    // is refused.
    common::Bytes bytes;
    std::size_t dataOffset = 0;
    std::uint32_t dataLength = 0;
    InstrumentScan scan;
    std::string error;
    // Reading, the length check and the scan share one message, whichever of them fails.
    if (!ReadAll(file, bytes) || !InstrumentFileData(bytes.data(), bytes.size(), dataOffset, dataLength) ||
        !ScanInstrument(bytes.data() + dataOffset, dataLength, name + ".94i", scan, error))
        return Fail(Format("Problem with header length (%s)", name.c_str()));
    // Runs for repeated instruments too, so that their wave uses are added up. Only the
    // instrument's own chunk is skipped the second time.
    for (const WaveReference& wave : scan.waves)
        if (!TakeWave(wave, name))
            return false;
    if (!isNew)
        return true;
    return AppendFile(instrumentChunks_, ".94I", path, "Not enough place on disk for ins (%s)", name);
}

bool CConverter::WriteDescription(const std::string& list) {
    // Without a given path the list's extension is replaced: "piano.94l" gives "piano.94k". A list
    // path without a dot is refused.
    std::string target = descriptionPath_;
    if (target.empty()) {
        const size_t dot = listPath_.find_last_of('.');
        if (dot == std::string::npos)
            return Fail(Format("Bad name (%s)", listPath_.c_str()));
        target = listPath_.substr(0, dot + 1) + "94k";
    }
    // Closed before being opened again for reading, and the result is checked because a write can
    // still fail at this point.
    if (!instrumentChunks_.Close() || !waveChunks_.Close())
        return Fail("Not enough place on disk for sound bank ");
    // Sorts only the counted records, leaving out a possible spare one. Waves of equal rank keep
    // the order of their first use. The chunks themselves do not move, as each record carries its
    // own offset.
    std::stable_sort(waves_.begin(), waves_.begin() + waveCount_,
                     [](const WaveRecord& a, const WaveRecord& b) { return CompareWaveLength(a, b) < 0; });
    std::vector<InstrumentIndexEntry> instruments;
    for (std::uint32_t i = 0; i < instrumentCount_; ++i)
        instruments.push_back({instruments_[i].name, instruments_[i].checkSum, instruments_[i].offset});
    std::vector<WaveIndexEntry> waves;
    for (std::uint32_t i = 0; i < waveCount_; ++i) {
        const WaveRecord& r = waves_[i];
        // The entry has 16 bits for the use count, so 70000 uses are stored as 65535 instead of
        // wrapping round.
        waves.push_back({r.name, r.first, r.last, r.checkSum, static_cast<std::uint16_t>(std::min<std::uint32_t>(r.refCount, 0xFFFF)),
                         static_cast<std::uint16_t>(r.width), r.offset});
    }
    FileSource instrumentChunks, waveChunks;
    if (!instrumentChunks.Open(workFolder_ + kInstrumentChunks) || !waveChunks.Open(workFolder_ + kWaveChunks))
        return Fail("Can't open temporary file");
    // Building under another name leaves an existing target alone until the new file is complete.
    temporary_ = target + ".tmp";
    FileSink out;
    if (!out.Create(temporary_)) {
        // Nothing was created, so the destructor must not delete a file of that name.
        temporary_.clear();
        return false;
    }
    if (!WriteUserBankHeader(out, ListBankName(listPath_), 0, instruments, waves, list, instrumentChunks.Size(),
                             hooks_.message))
        return false;
    // Instrument chunks come before wave chunks. The offsets in each index count from the start of
    // that kind's own work file, so each block must be copied whole and in order.
    if (CopyBytes(instrumentChunks, 0, instrumentChunks.Size(), out, kCopyBlock) != CopyStatus::Ok ||
        CopyBytes(waveChunks, 0, waveChunks.Size(), out, kCopyBlock) != CopyStatus::Ok || !out.Close())
        return Fail("Not enough place on disk for sound bank ");
    std::string reason;
    if (!PutFileInPlace(temporary_, target, reason))
        return Fail("Not enough place on disk for sound bank " + reason);
    // The file now has its final name, so the destructor has nothing left to remove.
    temporary_.clear();
    return true;
}

bool CConverter::Run() {
    common::Bytes listBytes;
    {
        FileSource list;
        if (!list.Open(listPath_) || !ReadAll(list, listBytes))
            return false;
    }
    const std::string list(listBytes.begin(), listBytes.end());
    folder_ = FolderOf(listPath_);
    instrumentFolder_ = waveFolder_ = folder_;
    // The work files go into the folder of the output, or into the list's folder when no output
    // path is given.
    const std::string target = descriptionPath_.empty() ? listPath_ : descriptionPath_;
    workFolder_ = FolderOf(target);
    const std::string bankName = ListBankName(listPath_);
    // Set before the files are created, so that if only the first one succeeds it is still
    // removed.
    workFilesMade_ = true;
    if (!waveChunks_.Create(workFolder_ + kWaveChunks) || !instrumentChunks_.Create(workFolder_ + kInstrumentChunks))
        return Fail("Can't open temporary file");
    // The work files already exist when the question is asked; a refusal returns from here and
    // leaves their removal to the destructor.
    if (hooks_.confirm &&
        !hooks_.confirm(Format("The Sound Bank %s.94k will be generated.\n It could take several minutes.", bankName.c_str())))
        return false;

    std::size_t position = 0;
    ListStatement statement;
    bool drumSet = false;
    for (int read = 0;; ++read) {
        // Checked once per statement, so a stop request takes effect only after the current
        // instrument and all its waves are done.
        if (hooks_.stopRequested && hooks_.stopRequested())
            return false;
        if (hooks_.progress)
            hooks_.progress(listPath_, read);
        if (!NextListStatement(list, position, statement, hooks_.message))
            break;
        switch (statement.keyword) {
        case kKeywordIns:
            // A count of 0 marks a header, which names the folder for later instruments; otherwise
            // the statement names an instrument to take.
            if (statement.count == 0)
                instrumentFolder_ = HeaderFolder(statement.name, folder_);
            else if (!TakeInstrument(statement.name))
                return false;
            break;
        case kKeywordPcm:
            // Other "pcm" statements need no work here, because waves are collected from the
            // instruments that use them.
            if (statement.count == 0)
                waveFolder_ = HeaderFolder(statement.name, folder_);
            break;
        case kKeywordDrm:
            drumSet = true;
            break;
        case kKeywordEnd:
            drumSet = false;
            break;
        case kKeywordNone:
        case kKeywordExc:
            // Inside a drum set, from "drm" to "end", these lines can name instruments of their
            // own. Outside one they are ignored.
            if (drumSet && statement.named && !TakeInstrument(statement.name))
                return false;
            break;
        default:
            break;
        }
    }
    // The list's full text is passed on to become part of the description's header.
    return WriteDescription(list);
}

} // namespace

std::string ListBankName(const std::string& listPath) {
    const size_t separator = listPath.find_last_of("\\/");
    std::string name = listPath.substr(separator == std::string::npos ? 0 : separator + 1);
    // Cuts at the first dot, then pads or cuts to exactly eight characters: "piano.94l" gives
    // "piano" and three blanks, "grandpiano.94l" gives "grandpia".
    name = name.substr(0, name.find('.'));
    name.resize(8, ' ');
    return name;
}

bool ConvertListToDescription(const std::string& listPath, const std::string& descriptionPath,
                              const SConvertHooks& hooks) {
    // A local object, so its clean-up runs before this function returns, whatever the result.
    CConverter converter(listPath, descriptionPath, hooks);
    return converter.Run();
}

} // namespace tessaly

/*
 * Turns a DLS, RMI or SoundFont collection into a user bank and hands it to the compile hook.
 * Xtractbank scans the source into collection_; Extract then writes the instruments, shrinks waves
 * if a memory limit asks for it, writes the waves in use, and appends the indexes and the list.
 * Writing an instrument marks its waves in usedWaves_ and records how they are played in uses_, so
 * instruments must precede both the fit and the waves. When the fit changes wave records, the
 * instruments are written a second time. A stop request latches in stopped_ and unwinds through
 * false, 0 or -1 returns.
 */
#include "dls/Extraction.h"

#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <map>
#include <set>

#include "compiler/InstrumentPacker.h"
#include "dls/Articulation.h"
#include "dls/RegionReduction.h"
#include "format/Riff.h"
#include "dls/SoundFontConversion.h"
#include "dls/VoiceBlock.h"
#include "dls/WaveFile.h"
#include "format/Bank94k.h"
#include "format/Chunk.h"
#include "format/FilePlace.h"
#include "format/PieceFile.h"

using namespace common;

namespace toolkit::dls {

namespace {

constexpr std::uint8_t kDlsBankFlag = 127;
// Highest DLS key group that is carried over; SplitDrumKeys leaves a key without an exclusive
// group when its regions have group 0 or one above this.
constexpr int kExclusiveGroups = 10;
constexpr std::size_t kKeepBlock = 0x20000;

// Whole percent, rounded down: 3 of 8 gives 37. An empty job counts as finished, which also avoids
// dividing by zero.
int Percent(std::size_t done, std::size_t total) {
    return total == 0 ? 100 : static_cast<int>(done * 100 / total);
}

// The index list 0..n-1, so that a melodic instrument goes through the same XtractIns as a drum
// key, which passes only some of the regions.
std::vector<std::size_t> AllRegions(const Instrument& instrument) {
    std::vector<std::size_t> all(instrument.regions.size());
    for (std::size_t r = 0; r < all.size(); ++r)
        all[r] = r;
    return all;
}


double Megabytes(std::uint64_t bytes) { return static_cast<double>(bytes) / (1024.0 * 1024.0); }

} // namespace

// Builds one entry per key, in key order, and uses the list of covering regions as the identity of
// an instrument. If key 35 has regions {0}, key 36 {0, 1} and key 37 {0}, then 35 and 36 start
// instruments, and 37 points back to 35 although 36 lies between. ReadDrumset writes a chunk only
// for entries with newInstrument set.
std::vector<DrumKey> SplitDrumKeys(const Instrument& instrument, std::uint8_t lowKey, std::uint8_t highKey) {
    std::vector<DrumKey> keys;
    std::map<std::vector<std::size_t>, std::uint8_t> instruments;
    // The counter is an int because an 8-bit one would wrap at 255 and never pass a highKey of
    // 255.
    for (int key = lowKey; key <= highKey; ++key) {
        DrumKey k;
        k.key = static_cast<std::uint8_t>(key);
        for (std::size_t r = 0; r < instrument.regions.size(); ++r) {
            const Region& region = instrument.regions[r];
            if (region.keyLow <= key && key <= region.keyHigh) {
                k.regions.push_back(r);
                // The first covering region with a usable group decides for the key; later regions
                // don't override it. Group 1 becomes 0 and group 10 becomes 9.
                if (k.exclusiveGroup < 0 && region.keyGroup >= 1 && region.keyGroup <= kExclusiveGroups)
                    k.exclusiveGroup = region.keyGroup - 1;
            }
        }
        // Must come before the map lookup: an empty region list would otherwise be entered as an
        // instrument of its own. newInstrument stays false, so no chunk is written for this key.
        if (k.regions.empty()) {
            k.instrumentKey = keys.empty() ? k.key : keys.back().instrumentKey;
            keys.push_back(k);
            continue;
        }
        // emplace keeps an existing entry, so found->second is the first key that had exactly
        // these regions, and inserted tells whether that is the present key.
        const auto [found, inserted] = instruments.emplace(k.regions, k.key);
        k.instrumentKey = found->second;
        k.newInstrument = inserted;
        keys.push_back(k);
    }
    return keys;
}

// Paths derived from the output path by Xtractbank. The directory keeps its trailing separator or
// is empty, so a file name can be appended directly; name has no extension.
struct DlsExtractor::WorkFiles {
    std::string directory, name, bank, spill;
};

DlsExtractor::DlsExtractor(ExtractionHooks hooks) : hooks_(std::move(hooks)) {}

// Reports progress and asks whether to go on. Once the hook has returned true it isn't called
// again and each later call returns true at once, so callers can chain calls with || and simply
// unwind. Without a progress hook nothing can stop the extraction. Only Xtractbank clears the
// flag.
bool DlsExtractor::Stop(const std::string& text, std::uint32_t parameter) {
    if (!stopped_ && hooks_.progress && hooks_.progress(text, parameter))
        stopped_ = true;
    return stopped_;
}

// Silent while quiet_ is set, as is Note, so the second pass over the instruments after a fit
// doesn't repeat what the first one reported.
void DlsExtractor::Message(const std::string& text) {
    if (!quiet_)
        Report(hooks_.messages, text);
}

void DlsExtractor::Note(const std::string& text) {
    if (!quiet_)
        Report(hooks_.notes, text);
}

// The working files lie beside the output: their failures are the output's.
bool DlsExtractor::CannotWrite(const std::string& outputPath, int error) {
    // An error of 0 means that no system reason is known, and a general text stands in. The result
    // is always false so that callers can return this call directly.
    Message(Format("Can't write %s: %s", outputPath.c_str(),
                   error != 0 ? SystemReason(error).c_str() : "its working files could not be written"));
    return false;
}

int DlsExtractor::ScanDls(const std::string& dlsPath) {
    auto file = std::make_unique<FileSource>();
    if (!file->Open(dlsPath)) {
        Message(Format("Can't open DLS file %s: %s", dlsPath.c_str(), SystemReason(errno).c_str()));
        // Drops a collection left from an earlier scan, so that Tables() doesn't show old data
        // after a failed open. The other overload does the same before it takes its source.
        CloseDls();
        return kScanCannotOpen;
    }
    return ScanDls(std::move(file));
}

// Chooses a reader by the outermost RIFF form. RMID leads to a slice of the file and sfbk to a
// conversion; anything else is left for ScanCollection to accept or refuse. On failure everything
// is closed again, so the per-wave vectors below end up empty.
int DlsExtractor::ScanDls(std::unique_ptr<ByteSource> source) {
    CloseDls();
    file_ = std::move(source);
    // The default is the whole file; OpenRmi redirects dls_ to the embedded collection.
    dls_ = file_.get();
    RiffChunk form;
    std::string ignored;
    int result = kScanOk;
    if (ReadRiffChunk(*file_, 0, file_->Size(), form, ignored) && form.Is("RIFF") && form.type == "RMID")
        result = OpenRmi();
    else if (form.Is("RIFF") && form.type == "sfbk")
        result = OpenSoundFont();
    // For a SoundFont the conversion has already filled collection_ and its preread instruments,
    // so there are no DLS tables to scan. For an RMI file dls_ is the slice by now.
    if (result == kScanOk && collection_.preread.empty())
        result = ScanCollection(*dls_, collection_, hooks_.messages);
    if (result != kScanOk)
        CloseDls();
    else
        widened_ = std::make_unique<WidenedSource>(*dls_);
    // Both vectors are indexed by pool wave number and are sized here, since XtractIns and
    // ObserveVoice write to them without growing them.
    usedWaves_.assign(collection_.waves.size(), false);
    uses_.assign(collection_.waves.size(), WaveUse());
    return result;
}

// The DLS collection an RMI file carries, with the bank manager's texts for an RMI
// without one.
int DlsExtractor::OpenRmi() {
    RiffChunk form;
    std::vector<RiffChunk> chunks;
    std::string error;
    // An RMI file must also have its "data" chunk, even though nothing is read from it here;
    // without one the file is refused.
    if (!ReadRiffChunk(*file_, 0, file_->Size(), form, error) || !ReadRiffList(*file_, form, chunks, error) ||
        FindRiffChunk(chunks, "data") == nullptr) {
        Message("Can't open \"data\" chunk! Exiting...");
        return kScanNoFirstChunk;
    }
    for (const RiffChunk& chunk : chunks)
        if (chunk.Is("RIFF") && chunk.type == "DLS ") {
            // The slice starts at the chunk's own header, hence the added header size. Offsets
            // inside it therefore count from the "RIFF" of the collection, as in a DLS file of its
            // own. The first "DLS " form found is taken.
            slice_ = std::make_unique<SliceSource>(*file_, chunk.offset, kRiffChunkHeader + chunk.length);
            dls_ = slice_.get();
            return kScanOk;
        }
    Message("Can't open \"drsb\" chunk! Exiting...");
    return kScanNotDls;
}

// Converts all presets at once into collection_.preread instead of reading each instrument on
// demand. dls_ goes on pointing at the file itself, from which the wave samples are read later.
int DlsExtractor::OpenSoundFont() {
    sf2::SoundFont font;
    std::string error;
    bool notSoundFont = false;
    if (!sf2::ReadSoundFont(*file_, font, error, notSoundFont)) {
        Message(error);
        return notSoundFont ? kScanNotDls : kScanNoFirstChunk;
    }
    if (font.has24BitSamples)
        Note(Format("note: %s holds 24-bit samples; their low 8 bits (\"sm24\") are not used", file_->Name().c_str()));
    sf2::ConvertSoundFont(font, collection_, collection_.preread, hooks_.messages);
    if (collection_.instruments.empty()) {
        Message(Format("The SoundFont %s holds no preset that could be extracted", file_->Name().c_str()));
        return kScanBadInstrument;
    }
    return kScanOk;
}

// Releases from the outside in: widened_ reads through dls_, which is either slice_ or file_, and
// slice_ reads through file_. A PieceFile that refers to samples of the collection must not be
// read after this. error_ is kept, so LastError still works.
void DlsExtractor::CloseDls() {
    widened_.reset();
    dls_ = nullptr;
    slice_.reset();
    file_.reset();
    collection_ = Collection{};
    current_ = Instrument{};
}

// Here listOffset has two meanings: a position in the DLS source, or, for a converted SoundFont,
// an index into preread. InstrumentRecord carries whichever applies, so callers needn't tell them
// apart.
int DlsExtractor::ReadInstrument(std::uint64_t listOffset) {
    error_.clear();
    if (dls_ == nullptr) {
        error_ = "no DLS file";
        return -1;
    }
    if (!collection_.preread.empty()) {
        if (listOffset >= collection_.preread.size()) {
            error_ = "no such instrument";
            return -1;
        }
        current_ = collection_.preread[static_cast<std::size_t>(listOffset)];
        return 0;
    }
    // The number of cues goes along because XtractIns and ApplyFit index cueWaves by a region's
    // cue directly; a cue must be below that number.
    return dls::ReadInstrument(*dls_, listOffset, static_cast<std::uint32_t>(collection_.cueWaves.size()), current_,
                               error_)
               ? 0
               : -1;
}

// The index stores offsets in 32 bits, so a chunk that starts beyond 0xFFFFFFFF can't be listed. A
// name that MakeIndexName refuses fails with the same text.
bool DlsExtractor::WriteInstrumentEntry(ByteSink& instrumentIndex, const std::string& name, std::uint64_t offset) {
    InstrumentIndexEntry entry;
    if (!MakeIndexName(name, "94i", entry.name) || offset > 0xFFFFFFFFu) {
        error_ = Format("bank too large for instrument %s", name.c_str());
        return false;
    }
    // The extraction stores the chunk offset as the check sum too.
    entry.checkSum = entry.offset = static_cast<std::uint32_t>(offset);
    Bytes record;
    PutInsxEntry(record, entry, 0);
    if (!instrumentIndex.Write(record.data(), record.size())) {
        error_ = "Error in writing the instrument index";
        return false;
    }
    return true;
}

// Checks, reduces and builds the instrument before it writes anything, and marks waves only after
// the write. A return of 0 covers both a stop and a failure; on a stop error_ isn't set, so
// callers must look at stopped_ first.
std::uint32_t DlsExtractor::XtractIns(ByteSink& bank, const std::vector<std::size_t>& regions,
                                     const std::string& label) {
    if (Stop("Scanning file..."))
        return 0;
    for (std::size_t r : regions)
        if (r >= current_.regions.size()) {
            error_ = "region out of range";
            return 0;
        }
    // The reduction holds its own Region objects, which ApplyFit may alter below. current_ stays
    // as read, which matters because one drum region can go into several key instruments and must
    // not have the fit applied to it twice.
    RegionReduction reduction = ReduceRegions(current_, regions, kInstrumentWaves);
    if (!reduction.fits) {
        error_ = Format("instrument of %lu regions, still %lu after reduction; a bank instrument has at most %lu",
                        static_cast<unsigned long>(reduction.before),
                        static_cast<unsigned long>(reduction.regions.size()),
                        static_cast<unsigned long>(kInstrumentWaves));
        ++tally_.dropped;
        return 0;
    }
    std::vector<VoiceRegion> voices;
    for (Region& region : reduction.regions) {
        ApplyFit(region);
        VoiceRegion voice;
        // Points into reduction.regions, so that vector must neither grow nor go away while voices
        // is in use.
        voice.region = &region;
        voice.articulation = RegionArticulation(current_, region);
        // A region names a cue, not a wave; cueWaves translates it into the pool number by which
        // usedWaves_, uses_ and changes_ are kept.
        voice.waveNumber = collection_.cueWaves[region.cue];
        voice.wave = &collection_.waves[voice.waveNumber];
        voices.push_back(voice);
    }
    Bytes file;
    if (!BuildDlsInstrument(voices, file, error_))
        return 0;
    if (!bank.Write(file.data(), file.size())) {
        error_ = "Error in writing an instrument";
        return 0;
    }
    // Only now do the waves count as used. Had they been marked before the build, a failed
    // instrument would pull waves into the bank that nothing plays.
    for (const VoiceRegion& voice : voices) {
        usedWaves_[voice.waveNumber] = true;
        ObserveVoice(voice);
    }
    if (reduction.reduced) {
        ++tally_.reduced;
        Note(Format("warning: %s reduced from %lu to %lu regions (a bank instrument has at most %lu): %s",
                    label.empty() ? current_.name.c_str() : label.c_str(),
                    static_cast<unsigned long>(reduction.before), static_cast<unsigned long>(reduction.regions.size()),
                    static_cast<unsigned long>(kInstrumentWaves), reduction.steps.c_str()));
    }
    return static_cast<std::uint32_t>(file.size());
}

// Relies on the order of the || chain: AllRegions sees current_ only after ReadInstrument has
// filled it, and the index entry is added only once the chunk is written.
int DlsExtractor::ReadMelodicInstrument(std::size_t index, ByteSink& bank, ByteSink& instrumentIndex) {
    const InstrumentRecord& record = collection_.instruments[index];
    const unsigned program = record.program, bankNumber = record.BankNumber();
    // Taken before the write, so that the index entry points to the start of the chunk.
    const std::uint64_t offset = bank.Written();
    if (ReadInstrument(record.listOffset) != 0 ||
        XtractIns(bank, AllRegions(current_), Format("pgm %u bank %u", program, bankNumber)) == 0 ||
        !WriteInstrumentEntry(instrumentIndex, Format("p%ub%u", program, bankNumber), offset))
        return -1;
    return 0;
}

// Yields one text line for each key of the range, but a chunk and index entry only for keys that
// start an instrument. Program 0 with key 36 in key group 1 gives "d0k36 $exc 0". A later key with
// the same regions and group repeats that line.
int DlsExtractor::ReadDrumset(std::size_t index, ByteSink& bank, ByteSink& instrumentIndex, std::string& lines) {
    const InstrumentRecord& record = collection_.instruments[index];
    if (ReadInstrument(record.listOffset) != 0)
        return -1;
    lines.clear();
    for (const DrumKey& key : SplitDrumKeys(current_, record.lowKey, record.highKey)) {
        const std::string name =
            Format("d%luk%u", static_cast<unsigned long>(record.program), static_cast<unsigned>(key.instrumentKey));
        // The entry's name uses instrumentKey, which equals key here. For a shared or empty key it
        // is an earlier one, and only the line refers to it.
        if (key.newInstrument) {
            const std::uint64_t offset = bank.Written();
            const std::string label = Format("drum set pgm %lu key %u", static_cast<unsigned long>(record.program),
                                             static_cast<unsigned>(key.key));
            if (XtractIns(bank, key.regions, label) == 0 || !WriteInstrumentEntry(instrumentIndex, name, offset))
                return -1;
        }
        lines += key.exclusiveGroup >= 0 ? Format("%s $exc %d\n", name.c_str(), key.exclusiveGroup) : name + "\n";
    }
    return 0;
}

// Stores a wave from one of two sources. An unchanged wave is written straight from the
// collection; one that the fit changed is read with its original record, converted in memory and
// written with the record that replaced it. The size comes from the record now in
// collection_.waves, so it is already that of the changed wave.
std::uint32_t DlsExtractor::XtractWav(std::size_t index, ByteSink& bank, ByteSink& waveIndex) {
    const WaveRecord& wave = collection_.waves[index];
    const std::uint64_t size = WaveFileSize(wave);
    const std::uint64_t offset = bank.Written();
    // The chunk length and the offset in the index are both 32-bit values, so both are checked
    // before the casts below.
    if (offset > 0xFFFFFFFFu || size > 0xFFFFFFFFu - 8) {
        error_ = "bank too large";
        return 0;
    }
    // What can fail to be read fails before anything is written.
    const auto change = changes_.find(index);
    std::vector<std::int16_t> samples;
    if (change != changes_.end()) {
        if (!ReadWaveSamples(*dls_, change->second.original, samples, error_))
            return 0;
        samples = FitSamples(samples, change->second, wave);
    } else if (wave.dataOffset > dls_->Size() ||
               (dls_->Size() - wave.dataOffset) / (wave.bitsPerSample == 16 ? 2 : 1) < wave.sampleCount) {
        // The test compares offset and size first, so the subtraction can't wrap, and divides
        // instead of multiplying, so a huge sampleCount can't overflow. With 100 bytes left, a
        // 16-bit wave may have 50 samples; 51 end up here.
        error_ = Format("samples of wave \"%s\" cut: %s", wave.name.c_str(), dls_->Name().c_str());
        return 0;
    }
    // The name comes from the pool index, not from a count of stored waves, so numbers are left
    // out where a wave is unused.
    WaveIndexEntry entry = WaveEntry(WaveIndexName(static_cast<std::uint32_t>(index)), wave);
    entry.offset = static_cast<std::uint32_t>(offset);
    Bytes record;
    PutPcmxEntry(record, entry, 0);
    // The index entry is written last, so a wave whose samples fail gets no entry.
    if (!WriteChunkHeader(bank, ".WAV", static_cast<std::uint32_t>(size)) ||
        (change != changes_.end() ? WriteWaveFileFrom(wave, samples, bank)
                                  : WriteDlsWaveFile(*dls_, *widened_, wave, bank)) != CopyStatus::Ok ||
        !waveIndex.Write(record.data(), record.size())) {
        error_ = "Error in writing a wave";
        return 0;
    }
    return static_cast<std::uint32_t>(size + kChunkHeaderSize);
}

// For "out/drums.94b" the directory is "out/", the name "drums" and the bank path "out/drums.94K".
// The collection is closed only after Extract has returned, since the bank reads its samples from
// it until the compile is done.
int DlsExtractor::Xtractbank(const std::string& dlsPath, const std::string& outputPath) {
    stopped_ = false;
    WorkFiles files;
    const std::size_t slash = outputPath.find_last_of("\\/");
    files.directory = slash == std::string::npos ? std::string() : outputPath.substr(0, slash + 1);
    const std::string fileName = slash == std::string::npos ? outputPath : outputPath.substr(slash + 1);
    // The dot is looked for in the file name alone, so one in a directory name does no harm. With
    // no dot the whole name is kept.
    files.name = fileName.substr(0, fileName.rfind('.'));
    const auto path = [&](const char* extension) {
        return Format("%s%s.%s", files.directory.c_str(), files.name.c_str(), extension);
    };
    files.bank = path("94K");
    files.spill = path("94K.tmp");
    if (ScanDls(dlsPath) != kScanOk)
        return 0;
    tally_ = Tally();
    units_.clear();
    // changes_ is keyed by pool index; entries left from an earlier collection would be applied to
    // unrelated waves of this one.
    changes_.clear();
    quiet_ = false;
    needed_ = 0;
    const bool ok = Extract(files, outputPath);
    CloseDls();
    return ok ? 1 : 0;
}

// The bank file is made of pieces: what the extraction writes, held in memory (or beyond
// a budget in the working file "94K.tmp"), and the wave samples as references to the
// collection, which the compiler then reads in place. The indexes and the list are
// small and stay in memory until they are appended.
struct DlsExtractor::Sinks {
    Sinks(const WorkFiles& files, std::size_t memoryBudget) : bank(files.bank, files.spill, memoryBudget) {}
    PieceFile bank;
    // Must be declared before the two sinks, which are built on these buffers and write into them.
    // Clearing the buffers is therefore enough to restart the indexes.
    Bytes insx, pcmx;
    VectorSink instrumentIndex{insx}, waveIndex{pcmx};
    std::string list;
    std::size_t instruments = 0, drumSets = 0;
};

// The bank file's "PRIO", the drum sets and instruments with their index entries and list
// lines; everything is started anew, so that a second call starts over.
bool DlsExtractor::ExtractInstruments(const WorkFiles& files, const std::string& outputPath, Sinks& sinks) {
    PieceFile& bank = sinks.bank;
    ByteSink& instrumentIndex = sinks.instrumentIndex;
    std::string& list = sinks.list;
    bank.Clear();
    sinks.insx.clear();
    sinks.pcmx.clear();
    sinks.list.clear();
    units_.clear();
    // uses_ and tally_ aren't reset here: the scan prepares uses_, and the callers renew tally_
    // before each pass.
    std::fill(usedWaves_.begin(), usedWaves_.end(), false);
    Bytes prio;
    PutPrio(prio, files.name, kDlsBankFlag);
    if (!bank.Write(prio.data(), prio.size()))
        return CannotWrite(outputPath, bank.Error());
    list = Format("%s %s\n", "$ins", files.directory.c_str()) + Format("%s %s\n", "$pcm", files.directory.c_str());

    std::vector<std::size_t> drums, melodic;
    // Drum sets are written first, whatever their place in the collection; both lists keep the
    // collection's order.
    for (std::size_t i = 0; i < collection_.instruments.size(); ++i)
        (collection_.instruments[i].IsDrum() ? drums : melodic).push_back(i);

    std::size_t& drumSets = sinks.drumSets;
    drumSets = 0;
    std::set<std::uint32_t> drumPrograms;
    if (Stop("0 Drum Sets extraction"))
        return false;
    for (std::size_t k = 0; k < drums.size(); ++k) {
        const InstrumentRecord& record = collection_.instruments[drums[k]];
        const unsigned program = record.program, bankNumber = record.BankNumber();
        // A drum set is identified by its program alone, whatever its bank, while melodic
        // instruments below are told apart by program and bank together.
        if (!drumPrograms.insert(record.program).second) {
            Message(Format("Drum set pgm %u bank %u: a drum set of that program was extracted already, this one is "
                           "skipped",
                           program, bankNumber));
            continue;
        }
        std::string lines;
        const std::uint64_t before = bank.Written();
        if (ReadDrumset(drums[k], bank, instrumentIndex, lines) != 0) {
            // A stop also comes back as a failure, so it is checked first; any other failure costs
            // only this drum set and the loop goes on.
            if (stopped_)
                return false;
            Message(Format("extraction of drum set pgm %u bank %u Failed !\n", program, bankNumber) + error_);
            continue;
        }
        ++drumSets;
        // Its block: marker, key range, a word a key, the exclusive groups.
        units_.push_back(bank.Written() - before + 2 * (2 + 128 + 70));
        list += Format("drm%ub%u      %s %u,%u,%u\n", program, bankNumber, "$drm", program,
                       static_cast<unsigned>(record.lowKey), static_cast<unsigned>(record.highKey)) +
                lines + "$end\n";
        if (Stop(Format("%u Drum Sets extracted...", static_cast<unsigned>(drumSets))) ||
            Stop(Format("Extracting drumsets:\t%d %%\n", Percent(k + 1, drums.size()))))
            return false;
    }

    std::size_t& instruments = sinks.instruments;
    instruments = 0;
    std::set<std::pair<std::uint32_t, std::uint32_t>> programs;
    if (Stop("0 Instruments Extraction") || Stop(Format("Extracting Instruments:\t%d %%\n", 0)))
        return false;
    for (std::size_t k = 0; k < melodic.size(); ++k) {
        const InstrumentRecord& record = collection_.instruments[melodic[k]];
        const unsigned program = record.program, bankNumber = record.BankNumber();
        // Program 5 in banks 0 and 1 gives two instruments; a second program 5 in bank 0 is
        // skipped.
        if (!programs.emplace(record.program, record.BankNumber()).second) {
            Message(Format("Instrument pgm %u bank %u: that program was extracted already, this one is skipped",
                           program, bankNumber));
            continue;
        }
        const std::uint64_t offset = bank.Written();
        if (ReadMelodicInstrument(melodic[k], bank, instrumentIndex) != 0) {
            if (stopped_)
                return false;
            Message(Format("extraction of pgm %u bank %u Failed !\n", program, bankNumber) + error_);
            continue;
        }
        ++instruments;
        // The chunk's size in bytes, which FitBank later adds to its bound for parameter memory.
        units_.push_back(bank.Written() - offset);
        list += Format("p%ub%u      %s %u,%u\n", program, bankNumber, "$ins", program, bankNumber);
        if (Stop(Format("%u Instruments Extracted...", static_cast<unsigned>(instruments))) ||
            Stop(Format("Extracting instruments:\t%d %%\n", Percent(k + 1, melodic.size()))))
            return false;
    }
    return true;
}

// The bank file as a file on disk, written under a temporary name and put in place.
bool DlsExtractor::KeepBank(PieceFile& bank, const std::string& path) {
    // The copy is built under another name so that an incomplete file never appears under the
    // final one; on failure the temporary file is removed.
    const std::string temporary = path + ".part";
    FileSink file;
    std::string error;
    const bool written =
        file.Create(temporary) && CopyBytes(bank, 0, bank.Size(), file, kKeepBlock) == CopyStatus::Ok && file.Close();
    if (written && PutFileInPlace(temporary, path, error))
        return true;
    const int reason = file.Error();
    file.Close();
    std::remove(temporary.c_str());
    // PutFileInPlace fills in its own reason. If it didn't, the file's error number tells of a
    // failed create, write or close, and 0 leaves the bank as the side that couldn't be read.
    if (error.empty())
        error = reason != 0 ? SystemReason(reason) : "the user bank could not be read";
    Message(Format("Can't write %s: %s", path.c_str(), error.c_str()));
    return false;
}

// Runs the phases in the order their data requires: instruments, fit, waves, indexes and list,
// compile. The waves must follow the last pass over the instruments, because that pass clears the
// bank and decides usedWaves_.
bool DlsExtractor::Extract(const WorkFiles& files, const std::string& outputPath) {
    Sinks sinks(files, hooks_.memoryBudget);
    if (!ExtractInstruments(files, outputPath, sinks))
        return false;
    if (sinks.instruments == 0 && sinks.drumSets == 0) {
        Message(Format("The DLS collection %s holds no instrument that could be extracted", dls_->Name().c_str()));
        return false;
    }

    if (hooks_.fitMemory != 0) {
        if (Stop("Fitting the bank to the card's memory"))
            return false;
        switch (FitBank()) {
        case Fit::Unchanged:
            break;
        case Fit::TooBig:
            return false;
        // The instruments are written again from the start, now with changes_ filled, so XtractIns
        // applies the fit to their regions. tally_ starts over or reductions and drops would be
        // counted twice, and quiet_ is lifted before the result is looked at.
        case Fit::Changed:
            // Their pitch, loops and gains follow the changed waves.
            quiet_ = true;
            tally_ = Tally();
            const bool again = ExtractInstruments(files, outputPath, sinks);
            quiet_ = false;
            if (!again)
                return false;
            break;
        }
    }
    PieceFile& bank = sinks.bank;
    const std::size_t instruments = sinks.instruments, drumSets = sinks.drumSets;
    tally_.instruments = instruments;
    tally_.drumSets = drumSets;
    if (!ExtractWaves(bank, sinks.waveIndex))
        return false;
    Note(Format("converted: %lu instruments (%lu reduced to fit, %lu dropped), %lu drum sets, %lu of %lu waves stored "
                "(%lu used by no kept instrument left out), %lu cut to a sample page, %lu empty",
                static_cast<unsigned long>(tally_.instruments), static_cast<unsigned long>(tally_.reduced),
                static_cast<unsigned long>(tally_.dropped), static_cast<unsigned long>(tally_.drumSets),
                static_cast<unsigned long>(tally_.waves), static_cast<unsigned long>(collection_.waves.size()),
                static_cast<unsigned long>(tally_.unused), static_cast<unsigned long>(tally_.cut),
                static_cast<unsigned long>(tally_.empty)));

    Bytes list(sinks.list.begin(), sinks.list.end());
    // Appended after the waves because the wave index isn't complete before then. The sinks wrote
    // into insx and pcmx, which now hold the full records.
    for (const auto& [id, data] : {std::pair{"INSX", &sinks.insx}, std::pair{"PCMX", &sinks.pcmx},
                                   std::pair{".94L", &list}})
        if (!WriteChunkHeader(bank, id, static_cast<std::uint32_t>(data->size())) ||
            !bank.Write(data->data(), data->size()))
            return CannotWrite(outputPath, bank.Error());
    if (!bank.Finish())
        return CannotWrite(outputPath, bank.Error());
    // Written before the compile, so a stop or a failed compile has to remove it again below.
    if (hooks_.keepBank && !KeepBank(bank, files.bank))
        return false;
    // A missing compile hook counts as a failure, since no output would exist.
    if (Stop("Compiling") || !hooks_.compile || !hooks_.compile(bank, outputPath, instruments + drumSets)) {
        if (hooks_.keepBank)
            std::remove(files.bank.c_str());
        return false;
    }
    // changes_ has entries only when the fit altered waves, so a bank that fitted as it was gets
    // no such line.
    if (!changes_.empty()) {
        FileSource result;
        if (result.Open(outputPath))
            Note(Format("fit: the bank takes %.1f MB (%llu bytes) of the %.1f MB given", Megabytes(result.Size()),
                        static_cast<unsigned long long>(result.Size()), Megabytes(hooks_.fitMemory)));
    }
    return true;
}

// A wave that can't be stored is reported and skipped; only a stop makes this return false. Unused
// waves are counted but never read.
bool DlsExtractor::ExtractWaves(ByteSink& bank, ByteSink& waveIndex) {
    if (Stop("Samples extraction") || Stop(Format("Extracting waves:\t%d %%\n", 0)))
        return false;
    for (std::size_t i = 0; i < collection_.waves.size(); ++i) {
        if (!usedWaves_[i]) {
            ++tally_.unused;
            continue;
        }
        const WaveRecord& wave = collection_.waves[i];
        if (XtractWav(i, bank, waveIndex) == 0) {
            Message(Format("extraction of sample wav%lu.WAV  Failed !\n", static_cast<unsigned long>(i)) + error_);
            continue;
        }
        ++tally_.waves;
        // An empty wave is tested first so that it is counted as empty and never as cut.
        if (wave.sampleCount == 0) {
            ++tally_.empty;
            Note(Format("warning: wave wav%lu (\"%s\") holds no sample; stored as %u samples of silence",
                        static_cast<unsigned long>(i), wave.name.c_str(), kSilentTail));
        } else if (wave.sampleCount > LastPlayable(wave) + 1) {
            ++tally_.cut;
            Note(Format("warning: wave wav%lu (\"%s\") of %lu samples is longer than a sample page; cut to %lu "
                        "samples, loops clamped to its end",
                        static_cast<unsigned long>(i), wave.name.c_str(), static_cast<unsigned long>(wave.sampleCount),
                        static_cast<unsigned long>(LastPlayable(wave) + 1)));
        }
        if (Stop(Format("Extracting waves:\t%d %%\n", Percent(i + 1, collection_.waves.size()))))
            return false;
    }
    return !Stop(Format("%u Samples extracted...", static_cast<unsigned>(tally_.waves)));
}

// Gathers over all regions what FitBank needs to know of a wave. The largest GainLevel is kept, so
// levels of -12, -6 and -20 leave -6, and the first loop that lies inside the wave stays, whatever
// later regions use.
void DlsExtractor::ObserveVoice(const VoiceRegion& voice) {
    WaveUse& use = uses_[voice.waveNumber];
    const SampleInfo& sample = RegionSample(*voice.region, *voice.wave);
    use.quietestLevel = std::max(use.quietestLevel, GainLevel(sample.gain));
    if (!use.loop.looped && LoopInside(sample, voice.wave->sampleCount))
        use.loop = {true, sample.loopStart, sample.loopLength};
}

// A region whose wave the fit changed plays it with the loop moved and the gain lowered,
// as the wave's own playing data already is.
void DlsExtractor::ApplyFit(Region& region) const {
    // Always the case in the first pass, before FitBank has run.
    if (changes_.empty())
        return;
    const std::uint32_t number = collection_.cueWaves[region.cue];
    const auto change = changes_.find(number);
    if (change == changes_.end())
        return;
    const WaveRecord& wave = collection_.waves[number];
    // Three cases: a region with playing data of its own has that adjusted; one that relies on the
    // wave's data needs nothing, as the wave record is already changed; and if neither has any,
    // the region gets default data, but only when there is a gain shift to carry.
    if (region.hasSampleInfo) {
        FitSampleInfo(region.sampleInfo, change->second, wave.sampleCount);
    } else if (!wave.hasSampleInfo && change->second.gainShift != 0) {
        region.hasSampleInfo = true;
        region.sampleInfo = SampleInfo();
        FitSampleInfo(region.sampleInfo, change->second, wave.sampleCount);
    }
}

// Compares an upper estimate of the card memory with the limit and, if allowed, plans wave
// changes. Only waves marked in usedWaves_ count, so it needs a finished pass over the
// instruments. On Changed, collection_.waves and changes_ are both updated and the instruments
// already written no longer match them.
DlsExtractor::Fit DlsExtractor::FitBank() {
    std::vector<FitWave> waves;
    for (std::size_t i = 0; i < collection_.waves.size(); ++i) {
        if (!usedWaves_[i])
            continue;
        FitWave wave;
        wave.index = i;
        wave.record = collection_.waves[i];
        const SampleInfo& own = wave.record.sampleInfo;
        // The wave's own loop comes first if it lies inside the samples; otherwise the one noted
        // by ObserveVoice is used.
        wave.loop = wave.record.hasSampleInfo && LoopInside(own, wave.record.sampleCount)
                        ? LoopSpan{true, own.loopStart, own.loopLength}
                        : uses_[i].loop;
        wave.quietestLevel = uses_[i].quietestLevel;
        waves.push_back(wave);
    }
    const std::uint64_t parameters = ParameterBound(units_);
    const std::uint64_t samples = SampleImageBytes(waves);
    const std::uint64_t need = samples + parameters + kCardReserve;
    if (need <= hooks_.fitMemory)
        return Fit::Unchanged;
    Note(Format("fit: the bank needs %.1f MB of card memory (waves %.1f MB, parameters at most %.1f MB, %.1f MB the "
                "card keeps), more than the %.1f MB given",
                Megabytes(need), Megabytes(samples), Megabytes(parameters), Megabytes(kCardReserve),
                Megabytes(hooks_.fitMemory)));
    // The one place that sets needed_, so the caller can learn the size and decide whether to try
    // again with fitWaves.
    if (!hooks_.fitWaves) {
        needed_ = need;
        return Fit::TooBig;
    }
    FitPlan plan;
    // Guards the unsigned subtraction below: if parameters and reserve alone reach the limit, it
    // would give zero or wrap to a huge sample budget.
    if (hooks_.fitMemory > parameters + kCardReserve) {
        CollectionProbe probe(*dls_);
        plan = PlanFit(waves, hooks_.fitMemory - parameters - kCardReserve, probe);
    }
    if (!plan.fits) {
        Message(Format("The bank made from %s cannot be made to fit %.1f MB: with every wave that may be at half its "
                       "rate and in 8 bits it still needs %.1f MB",
                       dls_->Name().c_str(), Megabytes(hooks_.fitMemory),
                       Megabytes(SampleImageBytes(waves) + parameters + kCardReserve)));
        return Fit::TooBig;
    }
    std::size_t halved = 0, eightBit = 0;
    // From here on the collection describes the changed waves. XtractWav, ApplyFit and the notes
    // below all depend on that, while the records needed to read the source samples stay in the
    // changes.
    for (const FitWave& wave : waves)
        collection_.waves[wave.index] = wave.record;
    for (const auto& [index, change] : plan.changes) {
        halved += change.halved ? 1 : 0;
        eightBit += change.eightBit ? 1 : 0;
        Note(DescribeChange(index, change, collection_.waves[index]));
    }
    changes_ = std::move(plan.changes);
    Note(Format("fit: %lu waves at half rate, %lu in 8 bits; the bank now needs at most %.1f MB (waves %.1f MB)",
                static_cast<unsigned long>(halved), static_cast<unsigned long>(eightBit),
                Megabytes(plan.sampleBytes + parameters + kCardReserve), Megabytes(plan.sampleBytes)));
    return Fit::Changed;
}

} // namespace toolkit::dls

// The DLS extraction: a DLS collection becomes a user bank (".94K"), with one ".94I"
// instrument per melodic instrument and per drum key, one ".WAV" per pool wave and the
// instrument list, which the compiler then turns into the ".94b". The user bank is not
// written out: it is a PieceFile whose wave samples are read from the collection in
// place.
#pragma once

#include <cstdint>
#include <functional>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "dls/BankFit.h"
#include "dls/DlsCollection.h"
#include "dls/VoiceBlock.h"
#include "dls/WaveFile.h"
#include "format/ByteStream.h"
#include "format/PieceFile.h"
#include "format/Message.h"

namespace toolkit::dls {

struct ExtractionHooks {
    // Progress text and its parameter; true asks the extraction to stop.
    std::function<bool(const std::string& text, std::uint32_t parameter)> progress;
    // Messages for the user (failures).
    MessageSink messages;
    // Warnings about what the conversion changed, and its summary: lines for the job's
    // report, not boxes for the user.
    MessageSink notes;
    // Compiles the user bank into the output, clipping long waves, with no block size
    // limit; `instruments` (instruments and drum sets extracted) paces its progress.
    // `bank` (named "OUTPUT.94K" in messages) is valid during the call. True on success.
    std::function<bool(ByteSource& bank, const std::string& outputPath, std::size_t instruments)> compile;
    // The card memory the bank must fit, in bytes; 0 for no check. With `fitWaves` the
    // waves are changed until it fits (BankFit.h), each change a line of the report;
    // without, a bank too big fails with a note and no message, its need in NeededMemory.
    std::uint64_t fitMemory = 0;
    bool fitWaves = false;
    // The user bank is written beside the output as ".94K" and stays when the compile
    // succeeded.
    bool keepBank = false;
    // Bytes of the user bank the extraction writes (all but the collection's samples)
    // that stay in memory; the rest goes to the working file "OUTPUT.94K.tmp".
    std::size_t memoryBudget = kPieceMemory;
};

// One key instrument of a drum set: the regions that sound on its keys.
struct DrumKey {
    std::uint8_t key = 0;           // the key the line is for
    std::uint8_t instrumentKey = 0; // the key its instrument is named after ("d%dk%d")
    bool newInstrument = false;     // first key of that instrument
    std::vector<std::size_t> regions;
    int exclusiveGroup = -1;        // 0..9, -1 for none
};

// Splits a drum instrument into its keys from `lowKey` to `highKey`. A key takes every
// region that covers it; neighbouring keys with the same regions share one instrument.
// A key no region covers reuses the instrument of the key below, whose splits do not
// reach it, so it stays silent. DLS key groups 1..10 become exclusive groups 0..9.
std::vector<DrumKey> SplitDrumKeys(const Instrument& instrument, std::uint8_t lowKey, std::uint8_t highKey);

class DlsExtractor {
public:
    explicit DlsExtractor(ExtractionHooks hooks);

    // Reads the collection's tables; 0, or a negative ScanResult after a message. The
    // file is a DLS collection, an RMI file carrying one ("RIFF RMID" with a "RIFF DLS "
    // inside), or a SoundFont 2 collection ("RIFF sfbk"), told apart by their content.
    int ScanDls(const std::string& dlsPath);
    // The same over a source already open (a buffer, for instance), which the extractor
    // keeps until CloseDls.
    int ScanDls(std::unique_ptr<ByteSource> source);

    // Extracts the collection at `dlsPath` and compiles it into `outputPath`. Returns 1
    // when the compile succeeded, 0 on a failure or a stop request. The working file (the
    // user bank's written bytes beyond what stays in memory, "OUTPUT.94K.tmp") is removed
    // on every path.
    int Xtractbank(const std::string& dlsPath, const std::string& outputPath);

    // Reads the instrument at `listOffset` into the current instrument; 0 on success, -1
    // after a failure (the reason in LastError).
    int ReadInstrument(std::uint64_t listOffset);

    // Writes melodic instrument `index` as one ".94I" chunk of all its regions at the end
    // of the bank, and its index entry "p<program>b<bank>". 0 on success, -1 on a failure
    // (LastError) or a stop (Stopped).
    int ReadMelodicInstrument(std::size_t index, ByteSink& bank, ByteSink& instrumentIndex);

    // Writes the key instruments of drum instrument `index`: their ".94I" chunks to the
    // bank, their index entries, and the set's key lines into `lines`. 0 on success, -1
    // on a failure (LastError) or a stop (Stopped).
    int ReadDrumset(std::size_t index, ByteSink& bank, ByteSink& instrumentIndex, std::string& lines);

    // Writes one ".94I" chunk of the current instrument's regions `regions` at the end
    // of the bank; returns the bytes written, 0 when stopped or failed. More regions than
    // a bank instrument holds are reduced (RegionReduction.h), with a warning naming
    // `label`; an instrument that cannot be reduced fails.
    std::uint32_t XtractIns(ByteSink& bank, const std::vector<std::size_t>& regions,
                            const std::string& label = std::string());

    // Appends pool wave `index` as a ".WAV" chunk and its wave index entry; returns the
    // bytes written, 0 on failure. Its samples go to `bank` with WriteFrom: a PieceFile
    // refers to them in the collection, which must stay open while it is read.
    std::uint32_t XtractWav(std::size_t index, ByteSink& bank, ByteSink& waveIndex);

    // Frees the collected tables and closes the collection.
    void CloseDls();

    // The card memory the last extraction needed when it failed for being too big for
    // the hooks' fitMemory; 0 otherwise.
    std::uint64_t NeededMemory() const { return needed_; }

    const Collection& Tables() const { return collection_; }
    const std::string& LastError() const { return error_; }
    bool Stopped() const { return stopped_; }

private:
    struct WorkFiles;
    // What one extraction did, for its summary.
    struct Tally {
        std::size_t instruments = 0, drumSets = 0, reduced = 0, dropped = 0;
        std::size_t waves = 0, unused = 0, cut = 0, empty = 0;
    };

    bool Stop(const std::string& text, std::uint32_t parameter = 0);
    void Message(const std::string& text);
    void Note(const std::string& text);
    bool CannotWrite(const std::string& outputPath, int error);
    bool KeepBank(PieceFile& bank, const std::string& path);
    bool ExtractWaves(ByteSink& bank, ByteSink& waveIndex);
    bool Extract(const WorkFiles& files, const std::string& outputPath);
    struct Sinks;
    bool ExtractInstruments(const WorkFiles& files, const std::string& outputPath, Sinks& sinks);
    enum class Fit { Unchanged, Changed, TooBig };
    Fit FitBank();
    void ObserveVoice(const VoiceRegion& voice);
    void ApplyFit(Region& region) const;
    bool WriteInstrumentEntry(ByteSink& instrumentIndex, const std::string& name, std::uint64_t offset);

    int OpenRmi();
    int OpenSoundFont();

    ExtractionHooks hooks_;
    std::unique_ptr<ByteSource> file_;
    std::unique_ptr<SliceSource> slice_;  // the DLS collection inside an RMI file
    ByteSource* dls_ = nullptr;           // the collection: the file, or the slice
    std::unique_ptr<WidenedSource> widened_;  // its 8-bit samples as 16-bit ones
    Collection collection_;
    Instrument current_;
    std::string error_;
    bool stopped_ = false;
    std::vector<bool> usedWaves_;  // by pool index: some extracted instrument plays it
    Tally tally_;

    // The fit: what the instruments tell of each wave, and the size of each unit a
    // parameter page holds whole (an instrument, a drum set with its keys).
    struct WaveUse {
        LoopSpan loop;              // the first loop a region plays it with
        int quietestLevel = -1000;  // dB
    };
    std::vector<WaveUse> uses_;
    std::vector<std::uint64_t> units_;
    std::map<std::size_t, WaveChange> changes_;
    bool quiet_ = false;  // writing the instruments again: their messages were given
    std::uint64_t needed_ = 0;
};

} // namespace toolkit::dls

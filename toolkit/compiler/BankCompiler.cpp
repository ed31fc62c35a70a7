/*
 * Compiles a user bank and its instrument list into a binary bank file. Convert builds a State for
 * the call, and its Run reads the bank, places the waves on sample pages, writes the map and the
 * list as work files, reads both back to compile instruments and drum sets into the parameter
 * image, and assembles the result. The steps hand their results on through the fields of State, so
 * their order is fixed. A step that returns false ends the run, either after an error text or
 * because the progress receiver asked to stop.
 */
#include "compiler/BankCompiler.h"

#include <algorithm>
#include <array>
#include <cstdio>
#include <memory>

#include "compiler/InstrumentPacker.h"
#include "compiler/ParameterImage.h"
#include "compiler/SampleImage.h"
#include "compiler/TableSharing.h"
#include "compiler/WaveMapper.h"
#include "compiler/WorkFiles.h"
#include "format/Bank94k.h"
#include "format/FilePlace.h"
#include "format/InstrumentList.h"
#include "format/MapIni.h"

namespace toolkit {

namespace {

// Groups are numbered 0 to 9, and CompileDrumSet uses the number as an index.
constexpr int kExclusiveGroups = 10;
constexpr std::uint16_t kDrumSetMarker = 0xFFFF;
// Cannot be mistaken for a member count: a key is entered once, and with keys 0 to 127 a group has
// at most 128 members.
constexpr std::uint8_t kGroupsEnd = 255;
constexpr std::int32_t kHighestMidiValue = 127;

// Where a compiled instrument or drum set starts, so that its name can be used again without
// compiling it twice.
struct CompiledName {
    std::string name;
    std::uint32_t address = 0;
    std::uint32_t page = 0;
};

// The result points into the table and is valid only until an entry is added.
const CompiledName* Find(const std::vector<CompiledName>& table, const std::string& name) {
    for (const CompiledName& entry : table)
        if (entry.name == name)
            return &entry;
    return nullptr;
}

bool InMidiRange(std::int32_t value) { return value >= 0 && value <= kHighestMidiValue; }

// Marker, key range, one address per key, then the exclusive groups as bytes.
std::vector<std::uint16_t> DrumSetBlock(std::int32_t low, std::int32_t high, const std::vector<std::uint32_t>& keys,
                                        const std::array<std::vector<std::int32_t>, kExclusiveGroups>& groups) {
    // The low key goes into the low byte: keys 36 to 81 give 36 | 81 << 8 = 0x5124.
    std::vector<std::uint16_t> block = {kDrumSetMarker, static_cast<std::uint16_t>(low | high << 8)};
    for (std::uint32_t address : keys)
        block.push_back(static_cast<std::uint16_t>(address));
    // Each group is a member count followed by its keys, and an empty group leaves no trace, so
    // the group number itself is not stored. Groups {36, 38} and {42} give the bytes 2 36 38 1 42
    // 255.
    std::vector<std::uint8_t> bytes;
    for (const std::vector<std::int32_t>& members : groups) {
        if (members.empty())
            continue;
        bytes.push_back(static_cast<std::uint8_t>(members.size()));
        for (std::int32_t key : members)
            bytes.push_back(static_cast<std::uint8_t>(key));
    }
    bytes.push_back(kGroupsEnd);
    // The block is made of words, so an odd number of bytes gets a zero after the end mark. A set
    // without groups gives 255 0, the word 0x00FF.
    if (bytes.size() % 2 != 0)
        bytes.push_back(0);
    for (std::size_t i = 0; i < bytes.size(); i += 2)
        block.push_back(static_cast<std::uint16_t>(bytes[i] | bytes[i + 1] << 8));
    return block;
}

} // namespace

// Holds all that one conversion needs and is used for one call of Convert. Settings, output and
// source are references and must outlive it.
struct BankCompiler::State {
    State(const CompileSettings& settings, const CompileOutput& output, ByteSource& source)
        : settings(settings), output(output), source(source), image(output), sampleImage(source) {}

    bool Run(const std::string& outputPath, bool clip, std::uint32_t blockSizeLimit);
    void CloseFiles();

    // Joined without a separator, so a work directory that is not empty has to end in one.
    std::string Path(const char* name) const { return settings.workDirectory + name; }
    // Returns false so that a step can report an error and give up in one statement.
    bool Fail(const std::string& text) const {
        output.Error(text);
        return false;
    }
    // False means that the receiver wants to stop; the steps then return false without an error
    // text.
    bool Show(const std::string& text) const { return output.Progress(text); }
    void Log(const std::string& line) { log.Write(line); }

    bool MapWaves(bool clip);
    bool MapResultOk(const MapResult& result, const std::vector<WaveEntry>& list) const;
    bool WriteList();
    bool CompileInstruments();
    bool CompileStatement(const ListStatement& statement, std::size_t& position);
    bool CompileInstrument(const ListStatement& statement);
    bool CompileDrumSet(const ListStatement& statement, std::size_t& position);
    bool CheckAssignment(const ListStatement& statement, bool drum) const;
    void Assign(const ListStatement& statement, bool drum, std::uint32_t address, std::uint32_t page);
    bool PageBreak(const std::string& name);
    bool Assemble(const std::string& outputPath, std::uint32_t blockSizeLimit);

    const CompileSettings& settings;
    const CompileOutput& output;
    ByteSource& source;
    // The number of statements that counts as 100 %; 0 stands for the number of instruments in the
    // bank.
    std::size_t instrumentCount = 0;

    UserBank bank;
    ParameterImage image;
    SampleImage sampleImage;
    // Null unless parameters are compiled with the optimise switch on, so it is tested before each
    // use.
    std::unique_ptr<TableSharing> sharing;
    std::unique_ptr<InstrumentPacker> packer;
    TextFile log;
    std::vector<MapEntry> map;
    std::string list;
    // Instruments and drum sets share this table, so a name is looked up among both.
    std::vector<CompiledName> compiled;
    // The instruments of the drum set being compiled. It is separate from compiled because a drum
    // set needs its instruments on its own page.
    std::vector<CompiledName> drumKeys;
    std::vector<Assignment> instruments;
    std::vector<Assignment> drums;
    std::uint32_t largeWaveFlag = 0;
};

bool BankCompiler::State::Run(const std::string& outputPath, bool clip, std::uint32_t blockSizeLimit) {
    if (!image.Begin())
        return false;
    if (!log.Create(Path(kLogFile)))
        return Fail(Format("error in opening %s", Path(kLogFile).c_str()));
    if (settings.parameters && settings.optimise) {
        sharing = std::make_unique<TableSharing>(settings.workDirectory, output);
        if (!sharing->Reset())
            return false;
    }
    if (!ReadUserBank(source, bank, output.Errors()))
        return false;
    if (bank.isNew)
        return Fail("Chunk PCMX not found in user bank");
    // CompileInstruments reads back the map and the list, so both files have to be complete before
    // it starts.
    if (!MapWaves(clip) || !WriteList())
        return false;
    if (settings.parameters && !CompileInstruments())
        return false;
    if (!Assemble(outputPath, blockSizeLimit))
        return false;
    // Has to come before the removal, since Windows normally refuses to delete a file that is
    // still open.
    CloseFiles();
    // Not every one exists: the sharing files come with the optimise switch only.
    for (const char* name : kCompileWorkFiles)
        static_cast<void>(std::remove(Path(name).c_str()));
    // The bank is written: a stop answer to the last text changes nothing.
    static_cast<void>(Show("Ready"));
    return true;
}

// Everything the compile still needs has been read back or written by now: what
// closing reports no longer matters.
void BankCompiler::State::CloseFiles() {
    // Called by Run before the work files are removed and again by Convert, so a second close must
    // do no harm.
    if (sharing)
        sharing->Close();
    static_cast<void>(image.Close());
    static_cast<void>(log.Close());
}

// The list must be the one the mapper was given, because result.wave is an index into it.
// Interrupted adds no error text of its own.
bool BankCompiler::State::MapResultOk(const MapResult& result, const std::vector<WaveEntry>& list) const {
    switch (result.status) {
    case MapStatus::Ok:
        return true;
    case MapStatus::Interrupted:
        return false;
    case MapStatus::NoPageFits:
        return Fail(Format("Error : wave too long for a sample page (%s)\n", list[result.wave].fileName.c_str()));
    case MapStatus::OutOfPages:
        return Fail(Format("Error : sample memory full (%u pages), no room for %s\n", kSamplePages,
                           list[result.wave].fileName.c_str()));
    }
    return false;
}

// Places the 16-bit waves first and then the 8-bit ones. Both passes go through the same mapper
// and writer, so the large-wave flag and the total read afterwards cover both.
bool BankCompiler::State::MapWaves(bool clip) {
    WaveLists lists;
    if (!BuildWaveLists(bank.waves, clip, lists, output))
        return false;
    TextFile mapFile;
    if (!mapFile.Create(Path(kMapFile)) || !mapFile.Write(MapIniHeader()))
        return Fail("error in opening map.ini");
    // With samples switched off the writer gets no sample image, but the map is still written,
    // because the instruments are compiled against it.
    SampleImageWriter writer(source, settings.samples ? &sampleImage : nullptr, mapFile, output);
    WaveMapper mapper;
    const char* const words = "Compiling: mapping 16bit waves:\t%d %%\n";
    writer.Begin(lists.words, words);
    if (!Show(Format(words, 0)) || !MapResultOk(mapper.Map16(Spans(lists.words), writer), lists.words))
        return false;
    writer.Begin(lists.bytes, "Compiling: mapping 8bit waves:\t%d %%\n");
    if (!MapResultOk(mapper.Map8(Spans(lists.bytes), writer), lists.bytes))
        return false;
    largeWaveFlag = mapper.LargeWaveFlag();
    // Close is part of the check because buffered text may reach the disk only then, and a map cut
    // short would be read back later.
    if (!mapFile.Write(FormatMapTotal(writer.TotalKB())) || !mapFile.Close())
        return Fail("error in opening map.ini");
    return true;
}

bool BankCompiler::State::WriteList() {
    FileSink file;
    if (!file.Create(Path(kListFile)) || !file.Write(bank.list.data(), bank.list.size()) || !file.Close())
        return Fail("Error in create 94L file");
    return true;
}

// Needs the files written by MapWaves and WriteList. The position in the list is shared with
// CompileStatement: a drum set moves it past its key lines and end line, and the loop goes on
// behind them.
bool BankCompiler::State::CompileInstruments() {
    if (!image.Create(Path(kParameterFile)))
        return false;
    FileSource mapFile;
    common::Bytes text;
    if (!mapFile.Open(Path(kMapFile)) || !ReadAll(mapFile, text))
        return Fail("error in opening map.ini");
    std::string error;
    if (!ParseMapIni(std::string(text.begin(), text.end()), map, error))
        return Fail(error);
    FileSource listFile;
    if (!listFile.Open(Path(kListFile)) || !ReadAll(listFile, text))
        return Fail("Error in create 94L file");
    list.assign(text.begin(), text.end());

    const std::size_t count = instrumentCount != 0 ? instrumentCount : bank.instruments.size();
    const char* const progress = "Compiling instruments:\t%d %%\n";
    if (!Show(Format(progress, 0)))
        return false;
    // The packer is given the map and the image, so it is made only after the map has been parsed.
    packer = std::make_unique<InstrumentPacker>(source, bank.instruments, map, image, sharing.get(), settings.samples,
                                                output);
    std::size_t position = 0;
    std::size_t lines = 0;
    ListStatement statement;
    while (NextListStatement(list, position, statement, output.Errors())) {
        if (!CompileStatement(statement, position))
            return false;
        ++lines;
        const std::size_t percent = count == 0 ? 100 : std::min<std::size_t>(100, 100 * lines / count);
        if (!Show(Format(progress, static_cast<int>(percent))))
            return false;
    }
    if (!Show("Compiling: cleaning tmp files\n"))
        return false;
    // The shared tables go into the image after the last instrument, so this has to happen before
    // the image is closed.
    if (sharing && !sharing->AppendToPage(image))
        return Fail("Error in param optim");
    return image.Close() || Fail("Error in writing param.tmp");
}

// Statements with other keywords, and instrument or drum statements without a name or number, are
// skipped and count as success.
bool BankCompiler::State::CompileStatement(const ListStatement& statement, std::size_t& position) {
    switch (statement.keyword) {
    case kKeywordPag:
        return PageBreak(statement.name);
    case kKeywordIns:
    case kKeywordDrm: {
        const bool drum = statement.keyword == kKeywordDrm;
        if (!statement.named || statement.count == 0)
            return true;
        // A known name only gets a further assignment: one instrument listed for programs 0 and 5
        // is compiled once and assigned twice. The key lines of a drum set repeated this way then
        // reach the default branch and are skipped.
        if (const CompiledName* known = Find(compiled, statement.name)) {
            if (!CheckAssignment(statement, drum))
                return false;
            Assign(statement, drum, known->address, known->page);
            return true;
        }
        return drum ? CompileDrumSet(statement, position) : CompileInstrument(statement);
    }
    default:
        return true;
    }
}

bool BankCompiler::State::CheckAssignment(const ListStatement& statement, bool drum) const {
    // In a drum statement the second number is the low key, so it is not read as a variation.
    const std::int32_t variation = !drum && statement.count > 1 ? statement.numbers[1] : 0;
    if (!InMidiRange(statement.numbers[0]) || !InMidiRange(variation))
        return Fail(Format("error : midi prog out of range (%s)", statement.name.c_str()));
    // Tested before an entry is added, so neither list grows beyond kAssignments.
    if ((drum ? drums : instruments).size() == kAssignments)
        return Fail(Format("error : more than %u %s assignments", static_cast<unsigned>(kAssignments),
                           drum ? "drum set" : "instrument"));
    return true;
}

// CheckAssignment has to pass first, because the program and variation are cut to one byte here
// without a further test.
void BankCompiler::State::Assign(const ListStatement& statement, bool drum, std::uint32_t address,
                                 std::uint32_t page) {
    Assignment assignment;
    assignment.program = static_cast<std::uint8_t>(statement.numbers[0]);
    assignment.variation = static_cast<std::uint8_t>(!drum && statement.count > 1 ? statement.numbers[1] : 0);
    assignment.page = static_cast<std::uint8_t>(page);
    assignment.address = static_cast<std::uint16_t>(address);
    (drum ? drums : instruments).push_back(assignment);
}

// Closes the page on request of the list, even when it still has room. The page number logged is
// read after the page was closed.
bool BankCompiler::State::PageBreak(const std::string& name) {
    if (!packer->ClosePage())
        return false;
    // The escape \xB0 ends at the equals sign; a digit or a letter from a to f right behind it
    // would be read as part of it.
    Log(Format("Page change with %s (n\xB0=%hd)\n", name.c_str(), static_cast<short>(image.Page())));
    return true;
}

bool BankCompiler::State::CompileInstrument(const ListStatement& statement) {
    // Checked before packing, so a statement that cannot be assigned adds nothing to the image.
    if (!CheckAssignment(statement, false))
        return false;
    if (compiled.size() == kCompiledInstruments)
        return Fail(Format("error : more than %u instruments in list", static_cast<unsigned>(kCompiledInstruments)));
    PackedInstrument packed;
    if (!packer->Pack(statement.name, packed))
        return false;
    if (packed.pageChanged)
        Log(Format("Page change with %s (n\xB0=%hd)\n", statement.name.c_str(), static_cast<short>(packed.page)));
    Assign(statement, false, packed.address, packed.page);
    compiled.push_back({statement.name, packed.address, packed.page});
    return true;
}

// Packs the instrument of each key and then a block with their addresses. The block stores
// addresses without page numbers, so all of it has to lie on one page; when a new page starts
// partway, the set is compiled again from its first key. The caller's position moves only once the
// set is complete.
bool BankCompiler::State::CompileDrumSet(const ListStatement& statement, std::size_t& position) {
    // The three numbers are the program, the low key and the high key.
    if (statement.count != 3)
        return Fail("error : no midi prog with $drm");
    const std::int32_t low = statement.numbers[1];
    const std::int32_t high = statement.numbers[2];
    if (!CheckAssignment(statement, true))
        return false;
    if (!InMidiRange(low) || !InMidiRange(high) || low > high)
        return Fail(Format("error : bad key range with $drm (%s)", statement.name.c_str()));
    if (compiled.size() == kCompiledInstruments)
        return Fail(Format("error : more than %u instruments in list", static_cast<unsigned>(kCompiledInstruments)));

    const MessageSink errors = output.Errors();
    // The second attempt starts on the page that the first one opened. A set that outgrows this
    // page as well is given up, so there is no third attempt.
    for (int attempt = 0;; ++attempt) {
        // Addresses from an earlier attempt belong to the old page and must not be used again.
        drumKeys.clear();
        std::array<std::vector<std::int32_t>, kExclusiveGroups> groups;
        std::vector<std::uint32_t> keys;
        // Works on a copy, so that a second attempt can read the same key lines from the start.
        std::size_t at = position;
        std::string movedBy;  // the line whose compile started a new page
        for (std::int32_t key = low; key <= high && movedBy.empty(); ++key) {
            ListStatement line;
            // Looks for the line of this key, which is a plain or an exclusive one; statements
            // with other keywords are passed over.
            for (;;) {
                if (!NextListStatement(list, at, line, errors))
                    return Fail("Error in .94L");
                if (line.keyword == kKeywordNone)
                    break;
                // An exclusive line names the key's instrument and its group together, so it ends
                // the search just as a plain line does.
                if (line.keyword == kKeywordExc) {
                    if (line.count != 1 || line.numbers[0] < 0 || line.numbers[0] >= kExclusiveGroups)
                        return Fail(Format("error in exclusive grp (%s)", line.name.c_str()));
                    groups[static_cast<std::size_t>(line.numbers[0])].push_back(key);
                    break;
                }
            }
            // Keys with the same instrument share one address. The search leaves out compiled,
            // whose entries may lie on another page.
            if (const CompiledName* known = Find(drumKeys, line.name)) {
                keys.push_back(known->address);
                continue;
            }
            if (drumKeys.size() == kDrumKeyInstruments)
                return Fail(Format("error : more than %u instruments in drum set (%s)",
                                   static_cast<unsigned>(kDrumKeyInstruments), statement.name.c_str()));
            PackedInstrument packed;
            if (!packer->Pack(line.name, packed))
                return false;
            // A page change at the lowest key does no harm, as nothing of the set lies on the old
            // page yet. With keys 36 to 40, a change at 38 would leave the instruments of 36 and
            // 37 behind, so the set starts over.
            if (packed.pageChanged && key != low) {
                movedBy = line.name;
                break;
            }
            drumKeys.push_back({line.name, packed.address, packed.page});
            keys.push_back(packed.address);
        }
        if (movedBy.empty()) {
            // The end line has to be the next statement after the last key; one key line too many
            // is an error.
            ListStatement end;
            if (!NextListStatement(list, at, end, errors) || end.keyword != kKeywordEnd)
                return Fail("error in drm end");
            const std::vector<std::uint16_t> block = DrumSetBlock(low, high, keys, groups);
            if (!packer->NoRoomFor(static_cast<std::uint32_t>(block.size()))) {
                // Read before the block is appended, so it is the address at which the block will
                // start.
                const std::uint32_t address = image.Words();
                // The key addresses follow the marker and the range word, so key k is at address +
                // 2 + k: for a block at 500 the first is at 502. Each is entered as a relocation
                // for the current page.
                for (std::size_t k = 0; k < keys.size(); ++k)
                    if (!image.Relocate(image.Absolute(address + 2 + static_cast<std::uint32_t>(k)), kRelocParameter,
                                        static_cast<std::uint8_t>(image.Page())))
                        return false;
                if (!image.Append(block))
                    return Fail("Error in writing param.tmp");
                Assign(statement, true, address, image.Page());
                compiled.push_back({statement.name, address, image.Page()});
                position = at;
                return true;
            }
            // The block itself does not fit: the set moves to the next page as well.
            if (!packer->ClosePage())
                return false;
            movedBy = statement.name;
        }
        if (attempt != 0)
            return Fail(Format("Error : drum set too large for a parameter page (%s)\n", statement.name.c_str()));
        const short page = static_cast<short>(image.Page());
        if (!Show(Format("Page change in drum set with %s (n\xB0 in drumset=%hd)\n", movedBy.c_str(), page)))
            return false;
        Log(Format("Page change in drum set with %s (n\xB0 in drumset=%hd) Corrections made\n", movedBy.c_str(), page));
    }
}

bool BankCompiler::State::Assemble(const std::string& outputPath, std::uint32_t blockSizeLimit) {
    CompiledBankParts parts;
    parts.parameters = settings.parameters;
    parts.samples = settings.samples;
    parts.instruments = instruments;
    parts.drums = drums;
    parts.relocations = image.Relocations();
    parts.blockSizeLimit = blockSizeLimit;
    parts.largeWaveFlag = largeWaveFlag;
    // Declared outside the condition because parts keeps its address until MakeBinary has
    // finished.
    FileSource parameters;
    if (settings.parameters) {
        if (!parameters.Open(Path(kParameterFile)))
            return Fail("error in opening paramt");
        parts.parameterFile = &parameters;
        parts.parameterSize = parameters.Size();
    }
    if (settings.samples) {
        parts.sampleFile = &sampleImage;
        parts.sampleSize = sampleImage.Size();
    }
    // The bank is written under a temporary name beside the target and put in its place
    // when whole: a failure leaves the old bank as it was and no partial file.
    const std::string temporary = outputPath + ".part";
    FileSink out;
    // With shown set, the cause was already reported or is a stop, so a text is added only when
    // the file has an error code. Without it a text is always given.
    const auto failWriting = [&](bool shown) {
        // Fetched before closing and removing, so that neither step can replace the reason.
        const int reason = out.Error();
        out.Close();
        std::remove(temporary.c_str());
        if (!shown || reason != 0)
            output.Error(Format("Can't write %s: %s", outputPath.c_str(),
                                reason != 0 ? SystemReason(reason).c_str() : "cannot create the file"));
        return false;
    };
    if (!out.Create(temporary))
        return failWriting(false);
    if (!Show("Compiling: making final file\n"))
        return failWriting(true);
    // The last bytes may be written only on Close, so it has to succeed before the file may
    // replace the old bank.
    if (!MakeBinary(source, out, parts, output.Errors()) || !out.Close())
        return failWriting(true);
    std::string error;
    // By now the temporary file is closed, as an open file could not be moved over the target on
    // Windows.
    if (!PutFileInPlace(temporary, outputPath, error)) {
        std::remove(temporary.c_str());
        return Fail(Format("Can't write %s: %s", outputPath.c_str(), error.c_str()));
    }
    return true;
}

BankCompiler::BankCompiler(CompileSettings settings, const CompileOutput& output)
    : settings_(std::move(settings)), output_(output) {}

// Each call gets a State of its own, so no pages, names or assignments carry over from one bank to
// the next.
bool BankCompiler::Convert(ByteSource& source, const std::string& outputPath, bool clip, std::uint32_t blockSizeLimit,
                           std::size_t instrumentCount) {
    State state(settings_, output_, source);
    state.instrumentCount = instrumentCount;
    const bool ok = state.Run(outputPath, clip, blockSizeLimit);
    // Closes what a run that gave up midway left open. Such a run leaves its work files in the
    // directory, since Run removes them only on success.
    state.CloseFiles();
    return ok;
}

} // namespace toolkit

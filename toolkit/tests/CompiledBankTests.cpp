// The compiled bank ".94b": MakeBinary's byte layout and failure texts, and the reader's
// validation of hostile files.
#include <gtest/gtest.h>

#include "format/Bank94b.h"
#include "format/Bank94k.h"
#include "format/Chunk.h"

using namespace common;

namespace toolkit {
namespace {

// The INSX chunk after the 18 bytes of PRIO is there to be left out: the compiled bank takes only
// PRIO from its source, and the expected files below copy just those 18 bytes.
Bytes Source94k() {
    Bytes file;
    PutPrio(file, "mybank", 0x7F);
    PutChunk(file, "INSX", Bytes{});
    return file;
}

// A sink that accepts `room` bytes, then fails.
class FullDisk : public ByteSink {
public:
    explicit FullDisk(std::uint64_t room) : room_(room) {}
    bool Write(const void*, std::size_t count) override {
        // A write is taken whole or refused whole. written_ never passes room_, so the unsigned
        // subtraction cannot wrap, and a refused write leaves the count as it was.
        if (count > room_ - written_)
            return false;
        written_ += count;
        return true;
    }
    std::uint64_t Written() const override { return written_; }

private:
    std::uint64_t room_;
    std::uint64_t written_ = 0;
};

// Holds the inputs of one MakeBinary call and the sources that read them. parts points at the
// members parameterFile and sampleFile, so a copied Fixture would still point into the one it was
// copied from; each test builds its own in place.
struct Fixture {
    Bytes source = Source94k();
    Bytes parameters;
    Bytes samples;
    MemorySource sourceFile{source};
    MemorySource parameterFile{parameters};
    MemorySource sampleFile{samples};
    CompiledBankParts parts;

    Fixture(std::size_t parameterBytes, std::size_t sampleBytes)
        : parameters(parameterBytes), samples(sampleBytes) {
        // Parameters count up from 0 and samples from 0x80, both wrapping at 256, so the first
        // byte tells the two kinds of data apart.
        for (std::size_t i = 0; i < parameters.size(); ++i)
            parameters[i] = static_cast<std::uint8_t>(i);
        for (std::size_t i = 0; i < samples.size(); ++i)
            samples[i] = static_cast<std::uint8_t>(0x80 + i);
        // The member initialisers ran before the loops filled the bytes, so the sources are made
        // again from the final content. Tests that change f.source later do the same with
        // sourceFile.
        parameterFile = MemorySource(parameters);
        sampleFile = MemorySource(samples);
        parts.parameterFile = &parameterFile;
        parts.parameterSize = parameters.size();
        parts.sampleFile = &sampleFile;
        parts.sampleSize = samples.size();
    }

    // Without a message list the call has to succeed. With one, success and an empty list must go
    // together, so the list has to be empty on entry. The bytes written so far are returned even
    // when MakeBinary fails.
    Bytes Make(std::vector<std::string>* messages = nullptr) {
        Bytes out;
        VectorSink sink(out);
        const bool ok = MakeBinary(sourceFile, sink, parts, [&](const std::string& t) {
            if (messages)
                messages->push_back(t);
        });
        EXPECT_EQ(ok, messages == nullptr || messages->empty());
        return out;
    }
};

// A read outside the file fails the test here through EXPECT_TRUE instead of touching memory past
// the end.
std::uint32_t U32At(const Bytes& file, std::size_t at) {
    std::uint32_t value = 0;
    EXPECT_TRUE(ReadU32(file.data(), file.size(), at, value));
    return value;
}

// The instruments are given out of order and must come out sorted by program, then variation: 2/0,
// 5/0, 5/1. An entry takes 6 bytes with the block address in the last two, low byte first. 0xFF
// 0xFF closes the instruments and again the drums, so IMAP holds 4 * 6 + 4 = 28 bytes.
TEST(MakeBinary, WritesTheWholeLayoutByteForByte) {
    Fixture f(8, 4);
    f.parts.instruments = {{5, 1, 0, 0x0003}, {5, 0, 0, 0x0000}, {2, 0, 0, 0x0001}};
    f.parts.drums = {{9, 0, 0, 0x0002}};
    f.parts.relocations = {{0, kRelocParameter, 0}, {6, kRelocSample, 0}};
    f.parts.largeWaveFlag = 2;
    const Bytes file = f.Make();

    Bytes expected(f.source.begin(), f.source.begin() + 18);
    PutChunkHeader(expected, "IMAP", 6 * 4 + 4);
    expected.insert(expected.end(), {2, 0, 0, 0, 1, 0, 5, 0, 0, 0, 0, 0, 5, 0, 1, 0, 3, 0, 0xFF, 0xFF,
                                     9, 0, 0, 0, 2, 0, 0xFF, 0xFF});
    PutChunkHeader(expected, "RLOC", 12);
    // File position of the first PARA data byte: 18 for PRIO, three 8-byte headers and 4 bytes of
    // end markers make 46. Then come 6 bytes for each of the 2 relocations, 3 instruments and 1
    // drum, which gives 82. Relocations are passed in relative to PARA but stored as file
    // positions, so 0 and 6 become 82 and 88.
    const std::uint32_t base = 46 + 6 * (2 + 3 + 1);
    PutU32(expected, base + 0);
    expected.insert(expected.end(), {0, 0});
    PutU32(expected, base + 6);
    expected.insert(expected.end(), {3, 0});
    PutChunk(expected, "PARA", f.parameters);
    // SIZE stands between PARA and SAMP and is written because largeWaveFlag is not 0.
    PutChunkHeader(expected, "SIZE", 4);
    PutU32(expected, 2);
    PutChunk(expected, "SAMP", f.samples);
    EXPECT_EQ(file, expected);
    // The first relocation addresses the first PARA data byte.
    EXPECT_EQ(U32At(file, 18 + 8 + 28 + 8), base);
    EXPECT_EQ(*FindChunk(*std::make_unique<MemorySource>(file), "PARA") + 8, base);
}

// Each of the two lists is closed by its own marker, even when it is empty. Without drums the two
// markers stand together after the 12 bytes of entries. With drums only, the first marker opens
// the chunk data at 26, and the length is 2 + 6 + 2 = 10.
TEST(MakeBinary, ImapKeepsBothEndMarkers) {
    Fixture noDrums(4, 0);
    noDrums.parts.instruments = {{0, 0, 0, 0}, {1, 0, 0, 0}};
    const Bytes a = noDrums.Make();
    EXPECT_EQ(U32At(a, 18 + 4), 6u * 2 + 4);
    EXPECT_EQ(Bytes(a.begin() + 26 + 12, a.begin() + 26 + 16), (Bytes{0xFF, 0xFF, 0xFF, 0xFF}));

    Fixture drumsOnly(4, 0);
    drumsOnly.parts.drums = {{0, 0, 0, 0}};
    const Bytes b = drumsOnly.Make();
    EXPECT_EQ(Bytes(b.begin() + 26, b.begin() + 28), (Bytes{0xFF, 0xFF}));
    EXPECT_EQ(U32At(b, 18 + 4), 10u);
}

// Entries that share a block are not merged: programs 3 and 9 both keep address 2, and they are
// written in program order although 9 was given first.
TEST(MakeBinary, OneBlockUnderTwoProgramsIsMappedTwice) {
    Fixture f(8, 0);
    f.parts.samples = false;
    f.parts.instruments = {{9, 0, 0, 0x0002}, {3, 0, 0, 0x0002}};
    const Bytes file = f.Make();
    EXPECT_EQ(Bytes(file.begin() + 26, file.begin() + 42),
              (Bytes{3, 0, 0, 0, 2, 0, 9, 0, 0, 0, 2, 0, 0xFF, 0xFF, 0xFF, 0xFF}));
}

// The PRIO chunk is written whatever the switches say. IMAP, RLOC and PARA come with parameters
// and SAMP with samples. SIZE needs both samples and a flag other than 0, so the flag set in the
// last part, where samples are off, has no effect.
TEST(MakeBinary, SwitchesChooseTheChunks) {
    Fixture neither(4, 4);
    neither.parts.parameters = false;
    neither.parts.samples = false;
    EXPECT_EQ(neither.Make(), Bytes(neither.source.begin(), neither.source.begin() + 18));

    Fixture samplesOnly(4, 6);
    samplesOnly.parts.parameters = false;
    Bytes file = samplesOnly.Make();
    Bytes expected(samplesOnly.source.begin(), samplesOnly.source.begin() + 18);
    PutChunk(expected, "SAMP", samplesOnly.samples);
    EXPECT_EQ(file, expected);

    samplesOnly.parts.largeWaveFlag = 1;
    file = samplesOnly.Make();
    // Back to the PRIO chunk alone, as SIZE has to go in before SAMP.
    expected.resize(18);
    PutChunkHeader(expected, "SIZE", 4);
    PutU32(expected, 1);
    PutChunk(expected, "SAMP", samplesOnly.samples);
    EXPECT_EQ(file, expected);

    Fixture parametersOnly(4, 6);
    parametersOnly.parts.samples = false;
    parametersOnly.parts.largeWaveFlag = 1;
    file = parametersOnly.Make();
    MemorySource source(file);
    EXPECT_EQ(FindChunk(source, "SIZE"), std::nullopt);
    EXPECT_EQ(FindChunk(source, "SAMP"), std::nullopt);
    EXPECT_TRUE(FindChunk(source, "PARA"));
}

// The PARA length is the larger of the parameter size and the limit. A limit of 0 or 30000 leaves
// 40000 as it is, while 50001 adds 10001 zero bytes, and those count in the chunk length.
TEST(MakeBinary, PadsParaToTheBlockSizeLimit) {
    struct Case { std::uint32_t limit; std::uint32_t length; };
    for (const Case c : {Case{0, 40000}, Case{30000, 40000}, Case{50001, 50001}}) {
        Fixture f(40000, 0);
        f.parts.samples = false;
        f.parts.blockSizeLimit = c.limit;
        const Bytes file = f.Make();
        // Position of the PARA header: PRIO, then IMAP with its two end markers and no entries,
        // then the 8-byte header of an empty RLOC. Both chunks are written even when there is
        // nothing to map or relocate.
        const std::size_t para = 18 + 8 + 4 + 8;
        EXPECT_EQ(U32At(file, para + 4), c.length) << c.limit;
        ASSERT_EQ(file.size(), para + 8 + c.length) << c.limit;
        EXPECT_EQ(Bytes(file.begin() + para + 8, file.begin() + para + 8 + 40000), f.parameters);
        EXPECT_TRUE(std::all_of(file.begin() + para + 8 + 40000, file.end(), [](std::uint8_t b) { return b == 0; }));
    }
}

// The room decides which step fails. 10 bytes cannot take the 18 of PRIO. 18 + 40 takes the 28
// bytes of IMAP, RLOC and the PARA header, but not 100 parameter bytes as well. 18 + 30 takes the
// SAMP header but not 100 sample bytes. A source cut to 10 bytes fails before the room matters.
// Exactly one message is expected each time.
TEST(MakeBinary, FailuresGiveTheirTexts) {
    struct Case { const char* what; std::uint64_t room; bool parameters; std::size_t sourceSize; const char* text; };
    const Case cases[] = {
        {"source without PRIO", 1000, true, 10, "Error in copying Priority chunk from Sound Bank"},
        {"PRIO not written", 10, true, 18, "Error in copying Priority chunk from Sound Bank"},
        {"parameters not written", 18 + 40, true, 18, "Error in copying parameters in 94b"},
        {"samples not written", 18 + 30, false, 18, "Error in copying samples file (pcmbin) in 94b"},
    };
    for (const Case& c : cases) {
        Fixture f(100, 100);
        f.source.resize(c.sourceSize);
        f.sourceFile = MemorySource(f.source);
        f.parts.parameters = c.parameters;
        FullDisk disk(c.room);
        std::vector<std::string> messages;
        EXPECT_FALSE(MakeBinary(f.sourceFile, disk, f.parts, [&](const std::string& t) { messages.push_back(t); }))
            << c.what;
        EXPECT_EQ(messages, std::vector<std::string>{c.text}) << c.what;
    }
}

// Each change breaks one rule against P = 100 parameter bytes: a declared size of 200, a
// relocation at 100 when the last word starts at 98, a relocation on an odd byte, a program above
// 127, and a block on page 1 when there is only page 0. One text covers them all, so the case name
// has to tell which one failed.
TEST(MakeBinary, RefusesPartsThatBreakTheFormat) {
    struct Case { const char* what; void (*change)(CompiledBankParts&); };
    const Case cases[] = {
        {"parameter file shorter than P", [](CompiledBankParts& p) { p.parameterSize = 200; }},
        {"relocation past P", [](CompiledBankParts& p) { p.relocations = {{100, kRelocParameter, 0}}; }},
        {"odd relocation", [](CompiledBankParts& p) { p.relocations = {{3, kRelocParameter, 0}}; }},
        {"program 200", [](CompiledBankParts& p) { p.instruments = {{200, 0, 0, 0}}; }},
        {"block outside PARA", [](CompiledBankParts& p) { p.drums = {{0, 0, 1, 0}}; }},
    };
    for (const Case& c : cases) {
        Fixture f(100, 0);
        c.change(f.parts);
        std::vector<std::string> messages;
        f.Make(&messages);
        EXPECT_EQ(messages, std::vector<std::string>{"Error in copying parameters in 94b"}) << c.what;
    }
}

TEST(MakeBinary, RefusesASourcePrioThatBreaksTheFormat) {
    // Source94k's PRIO data starts at byte 8: the name, the flag, the zero byte.
    struct Case { const char* what; std::size_t at; std::uint8_t value; };
    // File bytes 10 and 15 are characters 2 and 7 of the name. Byte 17 is byte 9 of the PRIO data,
    // the one after the flag.
    const Case cases[] = {{"control character in the name", 10, 0x07}, {"byte above 0x7E in the name", 15, 0xC4},
                          {"byte 9 not 0", 17, 1}};
    for (const Case& c : cases) {
        Fixture f(100, 0);
        f.source[c.at] = c.value;
        f.sourceFile = MemorySource(f.source);
        std::vector<std::string> messages;
        // An empty result shows that PRIO is checked before the first byte goes to the sink.
        EXPECT_TRUE(f.Make(&messages).empty()) << c.what << ": nothing is written";
        EXPECT_EQ(messages, std::vector<std::string>{"Error in copying Priority chunk from Sound Bank"}) << c.what;
    }
    std::size_t at = 99;
    // The flag at index 8 is 0xFF, a value that would be refused in one of the eight name
    // characters before it.
    const std::uint8_t kept[kPrioDataSize] = {'G', 'M', ' ', ' ', ' ', ' ', ' ', ' ', 0xFF, 0};
    EXPECT_TRUE(PrioKeepsFormat(kept, at)) << "any flag byte";
}

TEST(CompiledBankRead, ReturnsThePartsThatWereWritten) {
    // A parameter page is 0x20000 bytes and a sample page 0x80000, so the few bytes beyond each
    // make a second page.
    Fixture f(0x20000 + 8, 0x80000 + 4);  // two parameter pages, two sample pages
    f.parts.instruments = {{3, 0, 1, 2}, {1, 7, 0, 0x10}};
    f.parts.drums = {{0, 0, 0, 0x20}};
    // The first relocation lies at 0x20002, on page 1, and names that same page, as the reader
    // demands for its kind. 0x81 is accepted although SAMP has only two pages, so the byte as a
    // whole is not the page number; it has to come back unchanged.
    f.parts.relocations = {{0x20000 + 2, kRelocParameter, 1}, {4, kRelocSample, 0x81}, {8, kRelocSampleAlgo20, 0}};
    f.parts.largeWaveFlag = 1;
    const Bytes file = f.Make();
    CompiledBank bank;
    std::string error;
    ASSERT_TRUE(ReadCompiledBank(file.data(), file.size(), "b.94b", bank, error)) << error;
    EXPECT_EQ(bank.name, "mybank  ");
    EXPECT_EQ(bank.flag, 0x7F);
    ASSERT_EQ(bank.instruments.size(), 2u);
    // Program 1 was given second but is read first, because the file holds the instruments in
    // sorted order.
    EXPECT_EQ(bank.instruments[0].program, 1);
    EXPECT_EQ(bank.instruments[0].variation, 7);
    EXPECT_EQ(bank.instruments[1].page, 1);
    ASSERT_EQ(bank.drums.size(), 1u);
    EXPECT_EQ(bank.drums[0].address, 0x20);
    ASSERT_EQ(bank.relocations.size(), 3u);
    EXPECT_EQ(bank.relocations[0].offset, 0x20002u);
    EXPECT_EQ(bank.relocations[1].page, 0x81);
    EXPECT_EQ(bank.relocations[2].kind, kRelocSampleAlgo20);
    EXPECT_EQ(bank.paraSize, f.parameters.size());
    // paraOffset and sampOffset are positions of data, past the chunk headers, so they can index
    // the file directly.
    EXPECT_EQ(Bytes(file.begin() + static_cast<std::ptrdiff_t>(bank.paraOffset),
                    file.begin() + static_cast<std::ptrdiff_t>(bank.paraOffset + bank.paraSize)),
              f.parameters);
    EXPECT_EQ(bank.ParameterPages(), 2u);
    EXPECT_TRUE(bank.hasSize);
    EXPECT_EQ(bank.largeWaveFlag, 1u);
    EXPECT_EQ(bank.sampSize, f.samples.size());
    EXPECT_EQ(bank.SamplePages(), 2u);
    EXPECT_EQ(file[bank.sampOffset], 0x80);

    Fixture prioOnly(0, 0);
    prioOnly.parts.parameters = prioOnly.parts.samples = false;
    const Bytes small = prioOnly.Make();
    ASSERT_TRUE(ReadCompiledBank(small.data(), small.size(), "p.94b", bank, error)) << error;
    // The same bank object was filled by the read above, so these checks also prove that the
    // reader resets what an earlier bank left in it.
    EXPECT_FALSE(bank.hasParameters);
    EXPECT_FALSE(bank.hasSamples);
}

TEST(CompiledBankRead, RefusesHostileBanks) {
    Fixture f(16, 4);
    f.parts.instruments = {{3, 0, 0, 2}};
    f.parts.relocations = {{2, kRelocParameter, 0}, {4, kRelocSample, 0}};
    const Bytes good = f.Make();
    // Layout: PRIO 0, IMAP 18 (len 10), RLOC 36 (len 12), PARA 56 (len 16), SAMP 80 (len 4).
    auto with = [&](std::size_t at, std::vector<std::uint8_t> bytes) {
        Bytes file = good;
        std::copy(bytes.begin(), bytes.end(), file.begin() + static_cast<std::ptrdiff_t>(at));
        return file;
    };
    auto cut = [&](std::size_t size) { return Bytes(good.begin(), good.begin() + static_cast<std::ptrdiff_t>(size)); };
    Bytes trailing = good;
    trailing.push_back(0);
    // The first 80 bytes end with PARA. The 12 bytes of SIZE bring the file to 92, where the
    // reader then looks for SAMP.
    Bytes sizeWithoutSamp = cut(80);
    PutChunkHeader(sizeWithoutSamp, "SIZE", 4);
    PutU32(sizeWithoutSamp, 1);
    struct Case { const char* what; Bytes file; const char* error; };
    // PARA data starts at 64, so a relocation at 10 lies before it, 64 + 15 leaves one byte where
    // a word needs two, and 64 + 1 is odd. Block addresses count words: 8 is byte 16, just past
    // the 16 bytes of PARA. An RLOC length of 11 moves the search for PARA to 55. The SAMP lengths
    // show the order of the checks: 5 is odd too but is reported as past the end, and 3 is
    // reported as odd, not for the byte left over.
    const Case cases[] = {
        {"empty", Bytes{}, "h.94b: not a compiled bank: no 10-byte PRIO chunk at offset 0"},
        {"PRIO of 9 bytes", with(4, {9}), "h.94b: not a compiled bank: no 10-byte PRIO chunk at offset 0"},
        {"IMAP past the end", with(22, {0xFF, 0xFF, 0xFF, 0x7F}),
         "h.94b: IMAP chunk at offset 18: length 2147483647 runs past the end of the file"},
        {"IMAP end marker overwritten", with(26 + 6, {0, 0}), "h.94b: IMAP chunk at offset 18: entry cut"},
        {"IMAP without any end marker", with(26 + 6, {1, 1, 1, 1}), "h.94b: IMAP chunk at offset 18: entry 1 is not a program assignment"},
        {"program 128", with(26, {128}), "h.94b: IMAP chunk at offset 18: entry 0 is not a program assignment"},
        {"IMAP cut inside an entry", with(22, {4}), "h.94b: IMAP chunk at offset 18: entry cut"},
        {"assignment outside PARA", with(26 + 4, {8, 0}), "h.94b: IMAP chunk at offset 18: program 3 points outside PARA"},
        {"RLOC missing", with(36, {'X'}), "h.94b: RLOC chunk at offset 36: missing after IMAP"},
        {"RLOC not whole", with(40, {11}), "h.94b: PARA chunk at offset 55: missing after RLOC"},
        {"relocation before PARA", with(44, {10}), "h.94b: RLOC chunk at offset 36: entry 0 does not address a word of PARA"},
        {"relocation at the last byte", with(44, {64 + 15}), "h.94b: RLOC chunk at offset 36: entry 0 does not address a word of PARA"},
        {"relocation on an odd byte", with(44, {64 + 1}), "h.94b: RLOC chunk at offset 36: entry 0 does not address a word of PARA"},
        {"kind 0 on another page", with(49, {1}), "h.94b: RLOC chunk at offset 36: entry 0 names another page than its word's"},
        {"kind 3 beyond SAMP", with(55, {1}), "h.94b: RLOC chunk at offset 36: entry 1 names a sample page beyond SAMP"},
        {"unknown kind", with(54, {7}), "h.94b: RLOC chunk at offset 36: entry 1 has unknown kind 7"},
        {"kind 3 without SAMP", cut(80), "h.94b: RLOC chunk at offset 36: entry 1 relocates a sample address but the bank has no SAMP"},
        {"SAMP odd", with(84, {3}), "h.94b: SAMP chunk at offset 80: length is not a whole number of words"},
        {"SAMP past the end", with(84, {5}), "h.94b: SAMP chunk at offset 80: length 5 runs past the end of the file"},
        {"SIZE without SAMP", sizeWithoutSamp, "h.94b: SAMP chunk at offset 92: missing after SIZE"},
        {"data after the last chunk", trailing, "h.94b: unexpected data at offset 92"},
    };
    // The exact text is compared, so the chunk name, its offset and the entry number in a message
    // are part of what the reader must keep.
    for (const Case& c : cases) {
        CompiledBank bank;
        std::string error;
        EXPECT_FALSE(ReadCompiledBank(c.file.data(), c.file.size(), "h.94b", bank, error)) << c.what;
        EXPECT_EQ(error, c.error) << c.what;
    }
}

// MakeBinary writes the flag 3 and the 5 sample bytes as given, so the reader is the one to refuse
// them. SIZE comes first in the file and is reported first. Setting the flag to 0 drops that
// chunk, which moves SAMP to offset 18 and lets the check on its odd length be reached.
TEST(CompiledBankRead, SizeAndOddSampChecks) {
    Fixture f(0, 5);
    f.parts.parameters = false;
    f.parts.largeWaveFlag = 3;
    const Bytes file = f.Make();
    CompiledBank bank;
    std::string error;
    EXPECT_FALSE(ReadCompiledBank(file.data(), file.size(), "s.94b", bank, error));
    EXPECT_EQ(error, "s.94b: SIZE chunk at offset 18: does not hold the large-wave flag 1 or 2");
    f.parts.largeWaveFlag = 0;
    const Bytes odd = f.Make();
    EXPECT_FALSE(ReadCompiledBank(odd.data(), odd.size(), "s.94b", bank, error));
    EXPECT_EQ(error, "s.94b: SAMP chunk at offset 18: length is not a whole number of words");
}

} // namespace
} // namespace toolkit

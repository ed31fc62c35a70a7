// The ".94k" user bank: index names, the header layout and offsets, reading back in
// either chunk order, and refusal of files whose indexes lie.
#include <gtest/gtest.h>

#include "TestFiles.h"
#include "format/Bank94k.h"
#include "format/Chunk.h"

using namespace common;

namespace toolkit {
namespace {

using testing::ToBytes;

// An index name is 16 characters: the short name padded with spaces to 13, then a three-character
// type. "Piano" has 5 letters, so 8 spaces go before "94i".
TEST(IndexName, PadsTo13AndAppendsTheType) {
    std::string name;
    ASSERT_TRUE(MakeIndexName("Piano", "94i", name));
    EXPECT_EQ(name, "Piano        94i");
    // Thirteen characters fill the field, so name and type touch with no space between them.
    // Splitting the name again therefore has to go by position, not by looking for a space.
    ASSERT_TRUE(MakeIndexName("ThirteenChars", "wav", name));
    EXPECT_EQ(name, "ThirteenCharswav");
    EXPECT_EQ(ShortName(name), "ThirteenChars");
    EXPECT_EQ(IndexType(name), "wav");
    // The padding is dropped and a dot put in its place, which turns an index name into a file
    // name.
    EXPECT_EQ(WaveFileName("snare        smp"), "snare.smp");
    // One character over 13, no characters at all and a type of four letters are each refused
    // through the return value.
    EXPECT_FALSE(MakeIndexName("FourteenChars!", "wav", name));
    EXPECT_FALSE(MakeIndexName("", "wav", name));
    EXPECT_FALSE(MakeIndexName("a", "wave", name));
    EXPECT_STREQ(WaveChunkId("wav"), ".WAV");
    EXPECT_STREQ(WaveChunkId("smp"), ".SMP");
    // A type with no chunk identifier gives a null pointer, so a caller has to test the result
    // before using it as a string.
    EXPECT_EQ(WaveChunkId("aif"), nullptr);
}

// Eight is a minimum width, not a limit: "longbankname" keeps its 12 letters. A path too short to
// hold an extension, such as "ab", gives eight spaces.
TEST(BankName, IsTheLowerCasedFileNamePaddedTo8) {
    struct Case { const char* path; const char* name; };
    const Case cases[] = {
        {"c:\\banks\\song.94k", "song    "},
        {"C:\\Banks\\LongBankName.94K", "longbankname"},
        {"relative/Mix.94k", "mix     "},
        {"ab", "        "},
    };
    for (const Case& c : cases)
        EXPECT_EQ(BankNameFromPath(c.path), c.name) << c.path;
}

// The offsets are left at 0 because WriteUserBank works them out. The data pieces differ in size
// (30, 7, 50) and in fill byte (1, 2, 3), so a chunk read from the wrong place shows up. Entries
// and files run in parallel: instruments[i] describes instrumentFiles[i].
UserBankContent TwoInstrumentsOneWave() {
    UserBankContent content;
    content.name = "demo";
    content.flag = 0x7F;
    content.instruments = {{"Piano        94i", 111, 0}, {"Kick         94i", 222, 0}};
    content.instrumentFiles = {Bytes(30, 1), Bytes(7, 2)};
    content.waves = {{"piano        wav", 4, 900, 333, 2, 16, 0}};
    content.waveFiles = {Bytes(50, 3)};
    content.list = "Piano\t\t$ins\t0,0\t;User instrument\n";
    return content;
}

TEST(UserBankWrite, LaysOutTheHeaderAndRebasesOffsets) {
    const UserBankContent content = TwoInstrumentsOneWave();
    Bytes file;
    VectorSink sink(file);
    ASSERT_TRUE(WriteUserBank(sink, content, nullptr));

    // 42 is the 18-byte PRIO chunk plus the 8-byte headers of INSX, PCMX and .94L. Then come 2
    // entries of 24 bytes, 1 entry of 36 bytes and the list text.
    const std::uint64_t header = UserBankHeaderSize(2, 1, content.list.size());
    EXPECT_EQ(header, 42u + 48u + 36u + content.list.size());
    const Bytes prio = {'P', 'R', 'I', 'O', 10, 0, 0, 0, 'd', 'e', 'm', 'o', ' ', ' ', ' ', ' ', 0x7F, 0};
    EXPECT_EQ(Bytes(file.begin(), file.begin() + 18), prio);

    MemorySource source(file);
    EXPECT_EQ(FindChunk(source, "INSX"), std::optional<std::uint64_t>(18));
    EXPECT_EQ(FindChunk(source, ".94I"), std::optional<std::uint64_t>(header));
    UserBank bank;
    ASSERT_TRUE(ReadUserBank(source, bank, nullptr));
    EXPECT_EQ(bank.name, "demo    ");
    EXPECT_EQ(bank.flag, 0x7F);
    EXPECT_EQ(bank.list, content.list);
    ASSERT_EQ(bank.instruments.size(), 2u);
    // An index offset is the position of the chunk's header, not of its data. The second
    // instrument therefore starts 8 + 30 bytes after the first.
    EXPECT_EQ(bank.instruments[0].offset, header);
    EXPECT_EQ(bank.instruments[1].offset, header + 8 + 30);
    EXPECT_EQ(bank.instruments[1].checkSum, 222u);
    ASSERT_EQ(bank.waves.size(), 1u);
    // Past both instruments, 8 + 30 and 8 + 7 bytes, so header + 53. The odd length 7 gets no pad
    // byte.
    const std::uint32_t waveOffset = static_cast<std::uint32_t>(header + 8 + 30 + 8 + 7);
    EXPECT_EQ(bank.waves[0], (WaveIndexEntry{"piano        wav", 4, 900, 333, 2, 16, waveOffset}));
    Bytes data;
    ASSERT_EQ(ReadChunkAt(source, waveOffset, data), ChunkStatus::Ok);
    EXPECT_EQ(data, Bytes(50, 3));
}

TEST(UserBankWrite, NoWavesGivesAnEmptyPcmx) {
    UserBankContent content = TwoInstrumentsOneWave();
    content.waves.clear();
    content.waveFiles.clear();
    Bytes file;
    VectorSink sink(file);
    ASSERT_TRUE(WriteUserBank(sink, content, nullptr));
    MemorySource source(file);
    // Starts non-empty, so the check below proves that reading an empty chunk clears the buffer.
    Bytes data{1};
    ASSERT_EQ(ReadChunk(source, "PCMX", data, nullptr), ChunkStatus::Ok);
    EXPECT_TRUE(data.empty());
    EXPECT_EQ(FindChunk(source, ".WAV"), std::nullopt);
    EXPECT_EQ(FindChunk(source, ".SMP"), std::nullopt);
}

TEST(UserBankRead, IndexChunksAfterTheDataReadTheSame) {
    // The order the DLS extraction writes: PRIO, instrument and wave chunks, indexes.
    Bytes file;
    PutPrio(file, "dlsbank", 127);
    // Taken just before the chunk is appended, so it is the position of the chunk's header: 18
    // after PRIO, then 18 + 8 + 12 = 38 for the wave.
    const std::uint32_t instrumentAt = static_cast<std::uint32_t>(file.size());
    PutChunk(file, ".94I", Bytes(12, 5));
    const std::uint32_t waveAt = static_cast<std::uint32_t>(file.size());
    PutChunk(file, ".WAV", Bytes(20, 6));
    Bytes insx;
    PutInsxEntry(insx, {"p0b0         94i", instrumentAt, instrumentAt}, 0);
    Bytes pcmx;
    PutPcmxEntry(pcmx, {"wav0         wav", 0, 9, 0, 1, 16, waveAt}, 0);
    PutChunk(file, "INSX", insx);
    PutChunk(file, "PCMX", pcmx);
    PutChunk(file, ".94L", ToBytes("p0b0      $ins 0,0\n"));

    MemorySource source(file);
    UserBank bank;
    ASSERT_TRUE(ReadUserBank(source, bank, nullptr));
    EXPECT_EQ(bank.name, "dlsbank ");
    EXPECT_EQ(bank.flag, 127);
    ASSERT_EQ(bank.instruments.size(), 1u);
    EXPECT_EQ(bank.instruments[0].offset, instrumentAt);
    ASSERT_EQ(bank.waves.size(), 1u);
    EXPECT_EQ(bank.waves[0].offset, waveAt);
}

TEST(UserBankRead, EmptyFileIsANewBankNamedAfterTheFile) {
    MemorySource source(nullptr, 0, "c:\\work\\Song.94k");
    UserBank bank;
    // A source of no bytes is accepted, not reported as a bank without PRIO. The name then comes
    // from the source's path, in the form BankNameFromPath gives.
    ASSERT_TRUE(ReadUserBank(source, bank, nullptr));
    EXPECT_TRUE(bank.isNew);
    EXPECT_EQ(bank.name, "song    ");
    EXPECT_EQ(bank.flag, 0);
    EXPECT_TRUE(bank.instruments.empty());
    EXPECT_TRUE(bank.waves.empty());
}

TEST(UserBankRead, RefusesBanksThatLie) {
    Bytes good;
    VectorSink sink(good);
    ASSERT_TRUE(WriteUserBank(sink, TwoInstrumentsOneWave(), nullptr));
    MemorySource goodSource(good);
    const std::uint64_t insx = *FindChunk(goodSource, "INSX");
    const std::uint64_t pcmx = *FindChunk(goodSource, "PCMX");

    // Each call starts from a fresh copy of the good bank and changes one 32-bit field, so a
    // refusal can only come from that field.
    auto patched = [&](std::uint64_t at, std::uint32_t value) {
        Bytes file = good;
        StoreU32(file.data() + at, value);
        return file;
    };
    Bytes notPrio = good;
    notPrio[0] = 'X';
    Bytes typeUnknown = good;
    // Skips the 8-byte chunk header and the 13-character short name to reach the type of the first
    // PCMX entry.
    std::copy_n("aif", 3, typeUnknown.begin() + static_cast<std::ptrdiff_t>(pcmx + 8 + 13));
    Bytes noList = good;
    // Only the identifier changes. The length stays right, so the search still steps over this
    // chunk and finds no .94L.
    std::copy_n("X94L", 4, noList.begin() + static_cast<std::ptrdiff_t>(*FindChunk(goodSource, ".94L")));

    struct Case { const char* what; Bytes file; std::string message; };
    // Offsets sit in the last four bytes of an entry: at 20 of 24 in INSX, at 32 of 36 in PCMX.
    // Two INSX entries make 48 bytes, so 47 can be read but not divided. 0x10000 is no multiple of
    // 24 either, yet its text is the read failure, which shows that reading comes before the check
    // for whole entries.
    const Case cases[] = {
        {"no PRIO first", notPrio, "bank.94k is not a user bank: no 10-byte PRIO chunk at offset 0"},
        {"PRIO of another length", patched(4, 11), "bank.94k is not a user bank: no 10-byte PRIO chunk at offset 0"},
        {"INSX not whole entries", patched(insx + 4, 47),
         "bank.94k: INSX chunk length 47 is not a whole number of 24-byte entries"},
        {"INSX longer than the file", patched(insx + 4, 0x10000), "Problem in reading  INSX chunk "},
        {"INSX offset into nothing", patched(insx + 8 + 20, 5),
         "bank.94k: INSX entry Piano points at offset 5, where no .94I chunk lies"},
        {"PCMX offset past the end", patched(pcmx + 8 + 32, 0xFFFFFF00u),
         "bank.94k: PCMX entry piano points at offset 4294967040, where no .WAV chunk lies"},
        {"wave of unknown type", typeUnknown, "pcm type unknown (neither smp nor wav) (piano        aif)"},
        {"list missing", noList, "Chunk .94L not found in user bank"},
    };
    for (const Case& c : cases) {
        MemorySource source(c.file, "bank.94k");
        std::vector<std::string> messages;
        UserBank bank;
        EXPECT_FALSE(ReadUserBank(source, bank, [&](const std::string& text) { messages.push_back(text); }))
            << c.what;
        // front() needs an element, so the test stops here if nothing was reported. Just the first
        // message is compared.
        ASSERT_FALSE(messages.empty()) << c.what;
        EXPECT_EQ(messages.front(), c.message) << c.what;
    }
}

TEST(UserBankWrite, FilesOnDiskRoundTrip) {
    testing::TempDir dir;
    const std::string path = dir.File("disk.94k");
    {
        FileSink sink;
        ASSERT_TRUE(sink.Create(path));
        ASSERT_TRUE(WriteUserBank(sink, TwoInstrumentsOneWave(), nullptr));
        // The sink buffers its writes, so it has to be closed before the file is read back.
        ASSERT_TRUE(sink.Close());
    }
    Bytes inMemory;
    VectorSink memory(inMemory);
    ASSERT_TRUE(WriteUserBank(memory, TwoInstrumentsOneWave(), nullptr));
    EXPECT_EQ(testing::ReadFileBytes(path), inMemory);
    FileSource source;
    ASSERT_TRUE(source.Open(path));
    UserBank bank;
    ASSERT_TRUE(ReadUserBank(source, bank, nullptr));
    EXPECT_EQ(bank.instruments.size(), 2u);
}

} // namespace
} // namespace toolkit

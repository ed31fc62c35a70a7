// The library's attach, its exports, block transfers, the map address and the bank load
// request, through the real DLL against the virtual card.
#include <gtest/gtest.h>

#include <numeric>
#include <thread>
#include <vector>

#include "CardServer.h"
#include "PendrelHarness.h"
#include "common/ByteOrder.h"
#include "cardmodel/CardFrame.h"
#include "cardmodel/DeviceRequests.h"

using namespace common;
using namespace cardmodel;

namespace {

class Channel : public ::testing::Test {
protected:
    void SetUp() override { Card().Reset(); }

    // Reads the card without going through the library and adds nothing to the journal, so it can
    // be used between calls whose requests are compared later.
    std::vector<uint16_t> CardWords(uint32_t address, uint32_t count) {
        std::vector<uint16_t> words(count);
        EXPECT_TRUE(Card().ReadWords(address, count, words.data()));
        return words;
    }
    // Neighbouring words differ by one, so shifted or swapped data cannot pass for the original.
    // Values wrap past 0xFFFF.
    static std::vector<uint16_t> Ramp(size_t count, uint16_t first) {
        std::vector<uint16_t> words(count);
        std::iota(words.begin(), words.end(), first);
        return words;
    }
    // The offset is in bytes. Block requests have the page at 0, the word offset at 4 and the word
    // count at 8.
    static uint32_t Field(const card::JournalEntry& e, size_t offset) { return LoadU32(e.input.data() + offset); }

    // Taken once, when the fixture is built. The test that reloads the library asks Api() again
    // instead.
    const PendrelApi& api = Api();
    CBoxWatcher boxes;
};

} // namespace

TEST_F(Channel, ExportsAreFoundByNameAndTheRemovedOnesAreAbsent) {
    const char* names[] = {
        "DownLoad", "UpLoad", "memWrite", "memRead", "memGetMapAddress", "GetMemMapAddress", "memSetMapAddress",
        "SetMemMapAddress", "memAlloc", "memFree", "genControlRead", "bankLoad", "memLoadFirmware", "mpuMessage",
        "mpuMessageAc", "WideEffect", "surroundSetVolume", "Equalizer", "equalizerSetBand", "waveSetMainVolume",
        "waveSetAuxVolume", "waveSetPitch", "waveSetFilter",
    };
    for (const char* name : names)
        EXPECT_NE(GetProcAddress(PendrelModule(), name), nullptr) << name;
    // GetProcAddress matches the exact string, so these also prove that the exports carry no
    // underscore prefix or @size suffix.
    for (const char* name : {"HwResetArdel", "waveSetBufferSize", "_memRead", "memRead@10"})
        EXPECT_EQ(GetProcAddress(PendrelModule(), name), nullptr) << name;
}

TEST_F(Channel, AttachFailsWhenNoCardAnswers) {
    // The process id in the name keeps another run of the tests from serving it. This check is not
    // fatal, so the reload onto the shared card below happens even if it fails.
    EXPECT_FALSE(ReloadPendrel("\\\\.\\pipe\\quadrel-pendrel-tests-nobody-" + std::to_string(GetCurrentProcessId())));
    ASSERT_TRUE(ReloadPendrel(CardPipe()));
    EXPECT_EQ(Api().memGetMapAddress(), card::kMapAddress);
    EXPECT_TRUE(boxes.texts.empty());
}

// A count of zero is answered before anything else, so even a null buffer succeeds and neither the
// map address nor the memory size word is asked for. With a count of 4 a null buffer is refused.
TEST_F(Channel, ZeroWordsSendNothing) {
    uint16_t word = 0;
    EXPECT_EQ(api.memRead(&word, 0x5000, 0), 0);
    EXPECT_EQ(api.memWrite(&word, 0x5000, 0), 0);
    EXPECT_EQ(api.UpLoad(nullptr, 0, 0, 0), 0);
    EXPECT_EQ(api.DownLoad(nullptr, 0, 0, 0, 0), 0);
    EXPECT_TRUE(Card().Journal().empty());
}

// One transfer carries at most 0x8000 words. An UpLoad must also stay in its page: 0xFFF0 + 0x20
// ends 0x10 words past it, where a DownLoad would be split instead. The memory limit is
// 0x80000000, and 0xFFFFFFF0 + 0x20 would wrap round to 0x10.
TEST_F(Channel, RefusedTransfersLeaveTheCardUntouched) {
    const std::vector<uint16_t> source = Ramp(0x8001, 1);
    std::vector<uint16_t> destination(0x8001, 0);
    struct Case { const char* name; WORD result; WORD expected; };
    // The calls run in this order while the array is being built; the loop below only compares
    // their answers.
    const Case cases[] = {
        {"memRead of 0x8001 words", api.memRead(destination.data(), 0x10000, 0x8001), 1},
        {"UpLoad across the page end", api.UpLoad(destination.data(), 1, 0xFFF0, 0x20), 2},
        {"memRead past the memory limit", api.memRead(destination.data(), 0x7FFFFFF0, 0x20), 2},
        {"memWrite past the memory limit", api.memWrite(source.data(), 0x7FFFFFF0, 0x20), 2},
        {"memWrite wrapping 32 bits", api.memWrite(source.data(), 0xFFFFFFF0, 0x20), 2},
        {"DownLoad of 0x8001 words", api.DownLoad(source.data(), 1, 0, 0x8001, 0), 1},
        {"DownLoad to page 64 of 64", api.DownLoad(source.data(), 64, 0, 1, 0), 1},
        {"UpLoad without a destination", api.UpLoad(nullptr, 1, 0, 4), 1},
        {"DownLoad without a source", api.DownLoad(nullptr, 1, 0, 4, 0), 1},
    };
    for (const Case& c : cases)
        EXPECT_EQ(c.result, c.expected) << c.name;
    // Only writes are ruled out, because the library may have to read the memory size word before
    // it can refuse a page.
    EXPECT_TRUE(RequestsOf(kRequestWriteBlock).empty());
    EXPECT_EQ(CardWords(0x10000, 0x20), std::vector<uint16_t>(0x20, 0));
    EXPECT_TRUE(boxes.texts.empty());
}

TEST_F(Channel, WritesAndReadsWholeBlocks) {
    // The largest block allowed. At 0x28000, which is page 2 and offset 0x8000, it ends exactly at
    // the page end and so is not split.
    const std::vector<uint16_t> source = Ramp(0x8000, 7);
    ASSERT_EQ(api.memGetMapAddress(), card::kMapAddress);
    const uint32_t sectionRequests = Card().SectionRequests();
    EXPECT_EQ(api.memWrite(source.data(), 0x28000, 0x8000), 0);
    EXPECT_EQ(CardWords(0x28000, 0x8000), source);
    std::vector<uint16_t> back(0x8000, 0);
    EXPECT_EQ(api.memRead(back.data(), 0x28000, 0x8000), 0);
    EXPECT_EQ(back, source);

    const auto reads = RequestsOf(kRequestReadBlock);
    ASSERT_FALSE(reads.empty());
    // The last read is memRead's own; an earlier one fetched the memory size word for the write.
    const card::JournalEntry& read = reads.back();
    EXPECT_EQ(read.input.size(), 16u);
    EXPECT_EQ(Field(read, 0), 2u);       // page
    EXPECT_EQ(Field(read, 4), 0x8000u);  // offset
    EXPECT_EQ(Field(read, 8), 0x8000u);  // count
    EXPECT_NE(Field(read, 12), 0u);      // the host buffer the driver fills
    EXPECT_NE(Field(read, 12), reinterpret_cast<uintptr_t>(back.data()));  // a temporary one, then copied
    // Both blocks travelled through the connection's data section (the memory size word
    // in a frame, sent right behind the map address request).
    EXPECT_EQ(Card().SectionRequests() - sectionRequests, 2u);
}

TEST_F(Channel, AWriteReadsThePageCountWhereTheMapIsNow) {
    ASSERT_EQ(api.memGetMapAddress(), card::kMapAddress);
    // Another program moves the map to 0x20000, where the memory size word says 2 pages.
    const uint16_t twoPages[2] = {0, 2};
    ASSERT_TRUE(Card().WriteWords(0x20001, 2, twoPages));
    const Frame move = MakeFrame(kRequestSetMapAddress, U32Fields({4, 0x20000}));
    // Served directly by the card, so the library is not told of the move and still holds the old
    // address.
    const Frame moved = Card().Serve(move.data(), move.size());
    ASSERT_EQ(LoadU32(moved.data() + 4), 0u);
    // Drops the requests made so far, so that the list compared below starts with the first
    // memWrite.
    Card().ClearJournal();

    const std::vector<uint16_t> source = Ramp(4, 1);
    EXPECT_EQ(api.memWrite(source.data(), 0x30000, 4), 1);  // page 3 of 2
    EXPECT_EQ(CardWords(0x30000, 4), std::vector<uint16_t>(4, 0));
    EXPECT_EQ(api.memWrite(source.data(), 0x10000, 4), 0);
    EXPECT_EQ(CardWords(0x10000, 4), source);

    // The map address is asked before each read of the size word, and a read at the place
    // the library knew is done again where the map is.
    std::vector<std::pair<uint32_t, uint32_t>> requests;
    for (const card::JournalEntry& e : Card().Journal())
        requests.emplace_back(e.code, e.code == kRequestReadBlock ? Field(e, 0) << 16 | Field(e, 4) : 0);
    // The first write reads the size word at the old place, learns of the move, reads it again at
    // 0x20001 and is refused, so no block is written. The second finds the map where the library
    // now expects it and needs one read before it writes.
    const std::vector<std::pair<uint32_t, uint32_t>> expected = {
        {kRequestGetMapAddress, 0}, {kRequestReadBlock, card::kMapAddress + 1}, {kRequestReadBlock, 0x20001},
        {kRequestGetMapAddress, 0}, {kRequestReadBlock, 0x20001},               {kRequestWriteBlock, 0},
    };
    EXPECT_EQ(requests, expected);
    EXPECT_EQ(api.memSetMapAddress(card::kMapAddress), 0);  // where the next test's card has it
}

TEST_F(Channel, WritesAcrossAPageEndAreSplitAtIt) {
    const std::vector<uint16_t> source = Ramp(0x20, 0x100);
    EXPECT_EQ(api.DownLoad(source.data(), 1, 0xFFF0, 0x20, 0xDEADBEEF), 0);
    const auto writes = RequestsOf(kRequestWriteBlock);
    ASSERT_EQ(writes.size(), 2u);
    // Page 1 has 0x10 words left after offset 0xFFF0, and the other 0x10 go to the start of page
    // 2.
    const uint32_t expected[2][3] = {{1, 0xFFF0, 0x10}, {2, 0, 0x10}};
    for (size_t i = 0; i < 2; ++i) {
        for (size_t f = 0; f < 3; ++f)
            EXPECT_EQ(Field(writes[i], 4 * f), expected[i][f]) << "write " << i << " field " << f;
        std::vector<uint16_t> words(0x10);
        LoadWords(writes[i].data.data(), 0x10, words.data());
        EXPECT_EQ(words, std::vector<uint16_t>(source.begin() + 0x10 * i, source.begin() + 0x10 * (i + 1)));
    }
    EXPECT_EQ(CardWords(0x1FFF0, 0x20), source);
    // Every write first reads the memory size word.
    const auto sizeReads = RequestsOf(kRequestReadBlock);
    // One look at the memory size serves both parts of the split write, and one read is enough
    // because the map is where the library expects it.
    ASSERT_EQ(sizeReads.size(), 1u);
    EXPECT_EQ(Field(sizeReads[0], 4), card::kMapAddress + 1);
    EXPECT_EQ(Field(sizeReads[0], 8), 2u);
}

// Pages run from 0 to 63, so the second part would land on page 64. The first part is already on
// the card when the call answers 1: a failed split write can leave half of its data behind.
TEST_F(Channel, SplitWriteOnTheLastPageWritesTheFirstPartOnly) {
    const std::vector<uint16_t> source = Ramp(0x20, 0x200);
    EXPECT_EQ(api.DownLoad(source.data(), 63, 0xFFF0, 0x20, 0), 1);
    ASSERT_EQ(RequestsOf(kRequestWriteBlock).size(), 1u);
    EXPECT_EQ(CardWords(0x3FFFF0, 0x10), std::vector<uint16_t>(source.begin(), source.begin() + 0x10));
}

// Ten tries in all: after nine failures the tenth succeeds, and after ten the call answers 3. Both
// ways the card sees exactly ten requests of that kind.
TEST_F(Channel, BlockTransfersAreTriedTenTimes) {
    const std::vector<uint16_t> source = Ramp(0x40, 1);
    struct Case { uint32_t code; uint32_t failures; WORD result; size_t requests; };
    const Case cases[] = {
        {kRequestWriteBlock, 9, 0, 10},
        {kRequestWriteBlock, 10, 3, 10},  // no 11th try, and the failure is reported
        {kRequestReadBlock, 9, 0, 10},
        {kRequestReadBlock, 10, 3, 10},
    };
    for (const Case& c : cases) {
        // Clears the card's memory and the journal, so each case counts only its own requests.
        Card().Reset();
        if (c.code == kRequestReadBlock) {
            // A read needs known words on the card beforehand; a write must find them absent, or a
            // failed one would look done.
            ASSERT_TRUE(Card().WriteWords(0x30000, 0x40, source.data()));
        }
        Card().FailNext(c.code, c.failures, ERROR_IO_DEVICE);
        std::vector<uint16_t> back(0x40, 0);
        const WORD result = c.code == kRequestWriteBlock ? api.memWrite(source.data(), 0x30000, 0x40)
                                                         : api.memRead(back.data(), 0x30000, 0x40);
        EXPECT_EQ(result, c.result) << std::hex << c.code << " failing " << c.failures;
        EXPECT_EQ(RequestsOf(c.code).size(), c.requests) << std::hex << c.code << " failing " << c.failures;
        const bool done = c.result == 0;
        // In the read cases the card holds the source whatever the outcome, because it was put
        // there above. In the write cases it does only if the write got through.
        EXPECT_EQ(CardWords(0x30000, 0x40) == source, done || c.code == kRequestReadBlock);
        if (c.code == kRequestReadBlock) {
            EXPECT_EQ(back == source, done);
        }
    }
    EXPECT_TRUE(boxes.texts.empty());
}

// Without the page count the target cannot be checked, so nothing is written. The answer is 2, not
// the 3 of a failed block transfer. The size read is tried ten times, but a single refused map
// address request is enough to fail the write.
TEST_F(Channel, AWriteFailsWhenTheMemorySizeWordCannotBeRead) {
    const std::vector<uint16_t> source = Ramp(4, 1);
    Card().FailNext(kRequestReadBlock, 10, ERROR_IO_DEVICE);
    EXPECT_EQ(api.memWrite(source.data(), 0x30000, 4), 2);
    Card().FailNext(kRequestGetMapAddress, 1, ERROR_IO_DEVICE);
    EXPECT_EQ(api.memWrite(source.data(), 0x30000, 4), 2);
    EXPECT_TRUE(RequestsOf(kRequestWriteBlock).empty());
}

// The two spellings of each export do the same. Both gets reach the card, so the address is asked
// for anew each time and not answered from memory.
TEST_F(Channel, MapAddressIsReadAndMoved) {
    EXPECT_EQ(api.memGetMapAddress(), card::kMapAddress);
    EXPECT_EQ(api.GetMemMapAddress(), card::kMapAddress);
    const auto gets = RequestsOf(kRequestGetMapAddress);
    ASSERT_EQ(gets.size(), 2u);
    EXPECT_EQ(gets[0].input.size(), 4u);

    EXPECT_EQ(api.memSetMapAddress(0x20000), 0);
    EXPECT_EQ(Card().MapAddress(), 0x20000u);
    EXPECT_EQ(api.SetMemMapAddress(0x21000), 0);
    EXPECT_EQ(api.memGetMapAddress(), 0x21000u);
    const auto sets = RequestsOf(kRequestSetMapAddress);
    ASSERT_EQ(sets.size(), 2u);
    EXPECT_EQ(Field(sets[0], 0), 0x20000u);
}

TEST_F(Channel, RefusedMapAddressRequestsShowNothing) {
    // Two failures, one for each of the two calls below: this request is not tried again.
    Card().FailNext(kRequestGetMapAddress, 2, ERROR_IO_DEVICE);
    EXPECT_EQ(api.memGetMapAddress(), 0xFFFFFFFFu);
    EXPECT_EQ(api.GetMemMapAddress(), 0xFFFFFFFFu);
    Card().FailNext(kRequestSetMapAddress, 1, ERROR_IO_DEVICE);
    EXPECT_EQ(api.memSetMapAddress(0x20000), 1);
    EXPECT_EQ(api.memSetMapAddress(0xFFFFFF00), 1);  // beyond card memory: the card refuses
    EXPECT_EQ(Card().MapAddress(), card::kMapAddress);
    EXPECT_TRUE(boxes.texts.empty());
}

TEST_F(Channel, BankLoadSendsTheWidePathAndFailsAboveSlot7) {
    EXPECT_GT(api.bankLoad("C:\\BANKS\\GM.94B"), 7);  // no such file for the card
    const auto loads = RequestsOf(kRequestBankLoad);
    ASSERT_EQ(loads.size(), 1u);
    EXPECT_EQ(loads[0].input.size(), 8u);
    const std::string path = "C:\\BANKS\\GM.94B";
    // The path travels as 16-bit characters with its terminator: 15 characters and the zero make
    // 32 bytes.
    ASSERT_EQ(loads[0].data.size(), 2 * (path.size() + 1));
    for (size_t i = 0; i <= path.size(); ++i)
        EXPECT_EQ(LoadU16(loads[0].data.data() + 2 * i), i < path.size() ? path[i] : 0);

    Card().FailNext(kRequestBankLoad, 1, ERROR_IO_DEVICE);
    EXPECT_GT(api.bankLoad("C:\\x.94b"), 7);
    EXPECT_GT(api.bankLoad(std::string(300, 'a').c_str()), 7);  // does not fit 260 characters
    EXPECT_GT(api.bankLoad(nullptr), 7);
    // The file the card could not find and the injected failure each sent a request. The overlong
    // and the null path were refused before sending one.
    EXPECT_EQ(RequestsOf(kRequestBankLoad).size(), 2u);
    EXPECT_TRUE(boxes.texts.empty());
}

TEST(ChannelToAnEarlierCard, BlocksTravelInTheFramesWhereTheCardGivesNoSection) {
    card::VirtualCard earlier(4);
    card::CCardServer server(earlier);
    // ShareDataSection then fails and the channel carries on with the data inside the pipe's
    // frames.
    server.OfferDataSections(false);
    const std::string pipe = CardPipe() + "-no-sections";
    ASSERT_TRUE(server.Start(pipe)) << GetLastError();
    ASSERT_TRUE(ReloadPendrel(pipe));
    std::vector<uint16_t> source(0x8000);
    std::iota(source.begin(), source.end(), uint16_t(3));
    std::vector<uint16_t> back(0x8000, 0), onCard(0x8000, 0);
    // The results are only stored here and are checked after the library is back on the shared
    // card, so a failed check cannot leave it attached to this test's server.
    const WORD written = Api().memWrite(source.data(), 0x18000, 0x8000);
    const WORD read = Api().memRead(back.data(), 0x18000, 0x8000);
    EXPECT_TRUE(earlier.ReadWords(0x18000, 0x8000, onCard.data()));
    ASSERT_TRUE(ReloadPendrel(CardPipe()));
    EXPECT_EQ(written, 0);
    EXPECT_EQ(read, 0);
    EXPECT_EQ(onCard, source);
    EXPECT_EQ(back, source);
    EXPECT_EQ(earlier.SectionRequests(), 0u);
}

// Replies given to the wrong thread would show as foreign data. A thread's values stay between t *
// 1000 and t * 1000 + 530, so no two threads ever write the same word value.
TEST_F(Channel, ThreadsShareTheOneChannel) {
    constexpr int kThreads = 4;
    std::vector<int> failures(kThreads, 0);
    std::vector<std::thread> threads;
    for (int t = 0; t < kThreads; ++t)
        threads.emplace_back([&, t] {
            for (int round = 0; round < 20; ++round) {
                // Each thread has a page of its own, from page 16 on. Its 20 rounds of 0x200 words
                // take 0x2800 words, well inside the 0x10000 of the page, so no thread overwrites
                // another's block.
                const DWORD address = 0x100000 + t * 0x10000 + round * 0x200;
                const std::vector<uint16_t> words = Ramp(0x200, static_cast<uint16_t>(t * 1000 + round));
                std::vector<uint16_t> back(0x200, 0);
                if (api.memWrite(words.data(), address, 0x200) != 0 || api.memRead(back.data(), address, 0x200) != 0 ||
                    back != words)
                    ++failures[t];
            }
        });
    for (std::thread& thread : threads)
        thread.join();
    // Each thread counts in its own element, so no lock is needed, and the counts are read only
    // after the joins.
    EXPECT_EQ(failures, std::vector<int>(kThreads, 0));
}

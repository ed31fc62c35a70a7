// The virtual card serving frames: requests, refusals, fault injection, the journal and
// the inspection requests.
#include <gtest/gtest.h>

#include <random>
#include <vector>

#include "FakeHost.h"
#include "common/ByteOrder.h"
#include "card/Inspection.h"
#include "cardmodel/MemoryMap.h"
#include "card/VirtualCard.h"

using namespace common;
using namespace card;
using namespace cardmodel;

namespace {

// Gives each test a fresh four-page card and a fake host whose regions play the caller's memory.
// Driver requests go through the real encoder and decoder around Serve, inspection requests are
// framed directly, and CardWords looks at memory without a request, so a test can compare what the
// card holds with what it answered.
class CardFrames : public ::testing::Test {
protected:
    // Sends a driver request as the library would; returns the card's status.
    uint32_t Send(uint32_t code, const RequestBuffer& input) {
        Frame frame;
        // The encoder can refuse by itself, in which case the card never sees the request. A
        // status from Send may therefore come from either side; tests that must reach the card's
        // own checks call Serve with a frame.
        const uint32_t refused = EncodeDriverRequest(code, input.data(), input.size(), host_, frame);
        if (refused)
            return refused;
        const Frame reply = card_.Serve(frame.data(), frame.size());
        // The decoder gets the original input again because that holds the host addresses where
        // reply data belongs.
        return DecodeDriverReply(code, input.data(), reply.data(), reply.size(), host_);
    }
    // Splits the word address into a page (upper 16 bits) and an offset (lower 16 bits): 0x1FFFE
    // becomes page 1, offset 0xFFFE. The count is also cut to 16 bits, so pass fewer than 0x10000
    // words.
    uint32_t Write(uint32_t address, std::vector<uint16_t> words) {
        std::vector<uint8_t> bytes;
        PutWords(bytes, words.data(), words.size());
        const uint32_t source = host_.Add(bytes);
        return Send(kRequestWriteBlock, BuildWriteBlock(static_cast<uint16_t>(address >> 16),
                                                        static_cast<uint16_t>(address),
                                                        static_cast<uint16_t>(words.size()), source));
    }
    uint32_t Read(uint32_t address, uint16_t count, std::vector<uint16_t>& words) {
        // Addresses and counts are in 16-bit words, host regions in bytes, hence twice the count.
        const uint32_t destination = host_.Add(std::vector<uint8_t>(2 * count, 0));
        const uint32_t status = Send(kRequestReadBlock, BuildReadBlock(static_cast<uint16_t>(address >> 16),
                                                                       static_cast<uint16_t>(address), count,
                                                                       destination));
        // The words are filled from the host region whatever the status, so a caller must check
        // the status before relying on them.
        words.assign(count, 0);
        LoadWords(host_.Region(destination).data(), count, words.data());
        return status;
    }
    std::vector<uint16_t> CardWords(uint32_t address, uint32_t count) {
        std::vector<uint16_t> words(count);
        // Reads past the request path: this adds no journal entry and uses up no injected fault,
        // so it can be called between requests without disturbing what a test counts.
        EXPECT_TRUE(card_.ReadWords(address, count, words.data()));
        return words;
    }
    // Sends an inspection request; returns the status and the reply body.
    uint32_t Inspect(uint32_t code, const std::vector<uint8_t>& body, std::vector<uint8_t>* replyBody = nullptr) {
        const Frame frame = MakeFrame(code, body);
        const Frame reply = card_.Serve(frame.data(), frame.size());
        uint32_t status = 0;
        // An empty reader as a placeholder; SplitFrame points it at the reply's body.
        ByteReader rest(nullptr, 0);
        EXPECT_TRUE(SplitFrame(reply.data(), reply.size(), status, rest));
        // The body is handed over on refusals too, replacing what an earlier call left there.
        if (replyBody)
            *replyBody = rest.Rest();
        return status;
    }

    // A page is 0x10000 words, so valid addresses run from 0 to 0x3FFFF.
    VirtualCard card_{4};
    FakeHost host_;
};

} // namespace

TEST_F(CardFrames, BlocksWrittenAreReadBackAcrossPages) {
    // The four words land on 0x1FFFE, 0x1FFFF, 0x20000 and 0x20001, so the block crosses from page
    // 1 into page 2 after its second word.
    EXPECT_EQ(Write(0x1FFFE, {1, 2, 3, 4}), 0u);
    std::vector<uint16_t> words;
    EXPECT_EQ(Read(0x1FFFE, 4, words), 0u);
    EXPECT_EQ(words, (std::vector<uint16_t>{1, 2, 3, 4}));
    EXPECT_EQ(CardWords(0x20000, 2), (std::vector<uint16_t>{3, 4}));
}

TEST_F(CardFrames, RequestsBeyondCardMemoryAreRefusedAndChangeNothing) {
    // The first refused write would fit for 8 of its 16 words, so this copy of the last 16 words
    // shows whether a part was stored before the refusal.
    const std::vector<uint16_t> before = CardWords(0x3FFF0, 0x10);
    std::vector<uint16_t> words;
    EXPECT_EQ(Write(0x3FFF8, std::vector<uint16_t>(0x10, 7)), kErrorInvalidParameter);  // 4 pages end at 0x40000
    EXPECT_EQ(Write(0x40000, {1}), kErrorInvalidParameter);
    EXPECT_EQ(Read(0x3FFFF, 2, words), kErrorInvalidParameter);
    EXPECT_EQ(CardWords(0x3FFF0, 0x10), before);

    // A page or offset field above 16 bits is no address.
    const uint32_t source = host_.Add({1, 0});
    RequestBuffer input = BuildWriteBlock(0, 0, 1, source);
    // The builder takes 16-bit values, so the offset field at byte 4 is patched by hand. Simply
    // adding page and offset would give 0x10000, an existing address; the refusal must come from
    // the field's own range.
    StoreU32(input.data() + 4, 0x10000);
    EXPECT_EQ(Send(kRequestWriteBlock, input), kErrorInvalidParameter);
    // 0x3FFF6 is itself inside the four pages, yet too close to their end to be taken as a map
    // address.
    EXPECT_EQ(Send(kRequestSetMapAddress, BuildSetMapAddress(0x40000 - 10)), kErrorInvalidParameter);
    EXPECT_EQ(card_.MapAddress(), kMapAddress);
}

TEST_F(CardFrames, MalformedFramesAreRefusedWithoutTouchingMemory) {
    const uint32_t source = host_.Add({0x34, 0x12, 0x78, 0x56});
    const RequestBuffer input = BuildWriteBlock(0, 0x5000, 2, source);
    Frame good;
    // Starts from a frame known to be valid, so each case below is refused for its one change.
    ASSERT_EQ(EncodeDriverRequest(kRequestWriteBlock, input.data(), input.size(), host_, good), 0u);

    // Overwrites one 32-bit field in a copy. The length is at byte 0, the code at 4, the input
    // size at 8 and the 16 bytes of input from 12, which puts the word count at 12 + 8 and the
    // data length at 12 + 16.
    const auto edited = [&](size_t at, uint32_t value) {
        Frame f = good;
        StoreU32(f.data() + at, value);
        return f;
    };
    Frame truncated(good.begin(), good.end() - 1);
    // The length field is set to the new size, so the outer length check passes and the missing
    // byte has to be found while the body is parsed. That is why this case expects an invalid
    // parameter and not invalid data.
    StoreU32(truncated.data(), static_cast<uint32_t>(truncated.size()));
    Frame extra = good;
    extra.push_back(0);
    StoreU32(extra.data(), static_cast<uint32_t>(extra.size()));
    struct Case { const char* name; Frame frame; uint32_t status; };
    // The expected status tells which check answered: invalid data for a broken header or length,
    // invalid function for an unknown code, invalid parameter for a body that contradicts itself.
    const Case cases[] = {
        {"empty", {}, kErrorInvalidData},
        {"header only, short", Frame(good.begin(), good.begin() + 6), kErrorInvalidData},
        {"frame length too big", edited(0, static_cast<uint32_t>(good.size()) + 1), kErrorInvalidData},
        {"frame length zero", edited(0, 0), kErrorInvalidData},
        {"unknown code", edited(4, RequestCode(0x919)), kErrorInvalidFunction},
        {"input size wrong", edited(8, 12), kErrorInvalidParameter},
        {"count above a block", edited(12 + 8, 0x8001), kErrorInvalidParameter},
        {"count disagrees with the data", edited(12 + 8, 1), kErrorInvalidParameter},
        {"data length disagrees", edited(12 + 16, 2), kErrorInvalidParameter},
        {"data cut short", truncated, kErrorInvalidParameter},
        {"bytes after the data", extra, kErrorInvalidParameter},
    };
    for (const Case& c : cases) {
        const Frame reply = card_.Serve(c.frame.data(), c.frame.size());
        uint32_t status = 0;
        ByteReader body(nullptr, 0);
        // Even an empty frame must get a well-formed reply, with a status and no body.
        ASSERT_TRUE(SplitFrame(reply.data(), reply.size(), status, body)) << c.name;
        EXPECT_EQ(status, c.status) << c.name;
        EXPECT_TRUE(body.AtEnd()) << c.name;
        EXPECT_EQ(CardWords(0x5000, 2), std::vector<uint16_t>(2, 0)) << c.name;
    }
    // Frames refused while being parsed leave no journal entry, unlike well-formed requests that
    // fail through an injected fault.
    EXPECT_TRUE(card_.Journal().empty());
}

TEST_F(CardFrames, MalformedBankPathsAreRefused) {
    // Builds the body by hand so that bad paths reach the card without passing the encoder. The
    // leading 8 is the size of the two 32-bit fields after it; the path's length always matches
    // its bytes, so the path itself is the only thing wrong.
    const auto frameWithPath = [](std::vector<uint8_t> path) {
        std::vector<uint8_t> body = U32Fields({8, 0x1000, 0x2000});
        PutU32(body, static_cast<uint32_t>(path.size()));
        body.insert(body.end(), path.begin(), path.end());
        PutU32(body, 2);
        return MakeFrame(kRequestBankLoad, body);
    };
    const std::vector<uint8_t> cases[] = {
        {},                           // no characters, not even the NUL
        {'a', 0, 'b'},                // odd length
        {'a', 0, 'b', 0},             // no NUL
        std::vector<uint8_t>(522, 0), // longer than 260 characters
    };
    for (const auto& path : cases) {
        const Frame frame = frameWithPath(path);
        const Frame reply = card_.Serve(frame.data(), frame.size());
        // A reply holds its length at byte 0 and its status at byte 4.
        EXPECT_EQ(LoadU32(reply.data() + 4), kErrorInvalidParameter) << path.size();
    }
}

TEST_F(CardFrames, BankLoadAnswersAValueAboveSeven) {
    // The path is UTF-16, low byte first: "c:" and its NUL take six bytes.
    const uint32_t path = host_.Add({'c', 0, ':', 0, 0, 0});
    const uint32_t result = host_.Add({0, 0});
    EXPECT_EQ(Send(kRequestBankLoad, BuildBankLoad(path, result)), 0u);
    // The result region started as 0, so a value above 7 also proves that the answer was copied
    // back to the host.
    EXPECT_GT(LoadU16(host_.Region(result).data()), 7);
    EXPECT_GT(card_.LoadBank(u"C:\\bank.94b"), 7);
}

TEST_F(CardFrames, MapAddressIsKeptAndGivenBack) {
    const uint32_t result = host_.Add({0, 0, 0, 0});
    EXPECT_EQ(Send(kRequestGetMapAddress, BuildGetMapAddress(result)), 0u);
    EXPECT_EQ(LoadU32(host_.Region(result).data()), kMapAddress);
    // The new address must replace what the first query left in the same result region, so the
    // second query cannot pass on old contents.
    EXPECT_EQ(Send(kRequestSetMapAddress, BuildSetMapAddress(0x20000)), 0u);
    EXPECT_EQ(Send(kRequestGetMapAddress, BuildGetMapAddress(result)), 0u);
    EXPECT_EQ(LoadU32(host_.Region(result).data()), 0x20000u);
    card_.Reset();
    EXPECT_EQ(card_.MapAddress(), kMapAddress);
}

TEST_F(CardFrames, CommandsKeepTheLatestValuePerControl) {
    const uint32_t one = host_.Add({100});
    const uint32_t two = host_.Add({5, 6});
    EXPECT_EQ(Send(kRequestCommand, BuildCommand(0x30, one, 1)), 0u);
    EXPECT_EQ(Send(kRequestCommand, BuildCommand(13, two, 2)), 0u);
    // Sends to control 0x30 again with a length of 1, so only the 5 of {5, 6} is taken. It
    // replaces the earlier 100 and adds the extra value 9, which marks the entry as extended.
    EXPECT_EQ(Send(kRequestCommandAc, BuildCommandAc(0x30, two, 1, 9)), 0u);
    const auto controls = card_.Controls();
    // Three commands but two controls: entries are kept per control number, not per command.
    ASSERT_EQ(controls.size(), 2u);
    EXPECT_EQ(controls.at(0x30).data, std::vector<uint8_t>{5});
    EXPECT_TRUE(controls.at(0x30).extended);
    EXPECT_EQ(controls.at(0x30).extra, 9);
    EXPECT_EQ(controls.at(13).data, (std::vector<uint8_t>{5, 6}));
    EXPECT_FALSE(controls.at(13).extended);
    // One-byte commands show in the control table: control 0x30 is byte 0x30, the low
    // byte of word 0x18; the two-byte command 13 does not.
    EXPECT_EQ(CardWords(kControlTableAddress + 0x18, 1)[0], 5);
    // Byte 13 would be the high byte of word 6, which must still be zero.
    EXPECT_EQ(CardWords(kControlTableAddress + 6, 1)[0], 0);
}

TEST_F(CardFrames, WaveChannelsKeepTheirSettings) {
    EXPECT_EQ(Send(kRequestMainVolume, BuildChannelVolume(7, 0x1111, 0x2222)), 0u);
    EXPECT_EQ(Send(kRequestAuxVolume, BuildChannelVolume(7, 0x3333, 0x4444)), 0u);
    EXPECT_EQ(Send(kRequestPitch, BuildPitch(7, 0x5555)), 0u);
    EXPECT_EQ(Send(kRequestFilter, BuildFilter(7, 0x4A, 0x6666)), 0u);
    // Selectors 0x4A and 0x4B set two separate filter values of the same channel, so the second
    // request must not overwrite the first.
    EXPECT_EQ(Send(kRequestFilter, BuildFilter(7, 0x4B, 0x7777)), 0u);
    const WaveChannel expected{0x1111, 0x2222, 0x3333, 0x4444, 0x5555, 0x6666, 0x7777};
    EXPECT_EQ(card_.Channels()[7], expected);
    // The neighbouring channel must keep its defaults.
    EXPECT_EQ(card_.Channels()[6], WaveChannel{});

    struct Case { uint32_t code; RequestBuffer input; };
    // Channel 8 is one past the last channel. The final entry uses a valid channel with selector
    // 0x49, just below the accepted pair, so there the selector alone causes the refusal.
    const Case refused[] = {
        {kRequestMainVolume, BuildChannelVolume(8, 0, 0)}, {kRequestAuxVolume, BuildChannelVolume(8, 0, 0)},
        {kRequestPitch, BuildPitch(8, 0)},                  {kRequestFilter, BuildFilter(8, 0x4A, 0)},
        {kRequestFilter, BuildFilter(0, 0x49, 0)},
    };
    for (const Case& c : refused)
        EXPECT_EQ(Send(c.code, c.input), kErrorInvalidParameter) << std::hex << c.code;
    EXPECT_EQ(card_.Channels()[7], expected);
}

TEST_F(CardFrames, FirmwareRequestsAreKept) {
    std::vector<uint8_t> bootstrap(2 * kBootstrapWords, 0);
    // A marker in the first word shows that the program arrives in order and is read low byte
    // first; the rest is zero.
    StoreU16(bootstrap.data(), 0xD0CE);
    const uint32_t program = host_.Add(bootstrap);
    const uint32_t piece = host_.Add(std::vector<uint8_t>(2 * kFirmwarePieceWords, 1));
    EXPECT_EQ(Send(kRequestBootstrap, BuildBootstrap(program, kBootstrapWords)), 0u);
    EXPECT_EQ(Send(kRequestFirmwareLength, BuildFirmwareLength(0x2001)), 0u);
    EXPECT_EQ(Send(kRequestFirmwarePiece, BuildFirmwarePiece(piece, 0x2000)), 0u);
    // Pieces may be shorter than the host's buffer: this one takes a single word and completes the
    // announced length, 0x2000 + 1 = 0x2001.
    EXPECT_EQ(Send(kRequestFirmwarePiece, BuildFirmwarePiece(piece, 1)), 0u);
    EXPECT_EQ(Send(kRequestFirmwareEnd, BuildFirmwareEnd()), 0u);
    const FirmwareState f = card_.Firmware();
    ASSERT_EQ(f.bootstrap.size(), kBootstrapWords);
    EXPECT_EQ(f.bootstrap[0], 0xD0CE);
    EXPECT_EQ(f.length, 0x2001u);
    EXPECT_EQ(f.wordsReceived, 0x2001u);
    EXPECT_EQ(f.pieces, 2u);
    EXPECT_EQ(f.ends, 1u);
    // One word more than the larger piece accepted above is refused.
    EXPECT_EQ(Send(kRequestFirmwarePiece, BuildFirmwarePiece(piece, 0x2001)), kErrorInvalidParameter);
}

TEST_F(CardFrames, FaultsFailTheChosenRequestsOnly) {
    // The arguments are the code, how many requests to fail, the status to give and how many to
    // let through first. Of the four writes below, the second and third fail; the read between
    // them neither fails nor uses up a fault.
    card_.FailNext(kRequestWriteBlock, 2, 1117, 1);  // serve one, fail two
    EXPECT_EQ(Write(0x5000, {1}), 0u);
    EXPECT_EQ(Write(0x5001, {2}), 1117u);
    std::vector<uint16_t> words;
    EXPECT_EQ(Read(0x5000, 1, words), 0u);  // other codes are served
    EXPECT_EQ(Write(0x5002, {3}), 1117u);
    EXPECT_EQ(Write(0x5003, {4}), 0u);
    // The failed writes to 0x5001 and 0x5002 left their words at 0.
    EXPECT_EQ(CardWords(0x5000, 4), (std::vector<uint16_t>{1, 0, 0, 4}));

    const auto journal = card_.Journal();
    // Injected failures are journalled with their status and take sequence numbers like served
    // requests; the direct memory read above added nothing.
    ASSERT_EQ(journal.size(), 5u);
    const uint32_t statuses[] = {0, 1117, 0, 1117, 0};
    for (size_t i = 0; i < journal.size(); ++i) {
        EXPECT_EQ(journal[i].sequence, i);
        EXPECT_EQ(journal[i].status, statuses[i]);
    }
    EXPECT_EQ(journal[1].data, (std::vector<uint8_t>{2, 0}));  // failed requests keep their data
    EXPECT_EQ(LoadU32(journal[3].input.data() + 4), 0x5002u);
}

TEST_F(CardFrames, JournalKeepsTheNewestEntries) {
    // Five requests more than the journal holds. Sequence numbers start at 0 and are not reused,
    // so dropping the five oldest leaves 5 at the front.
    for (uint32_t i = 0; i < kJournalLimit + 5; ++i)
        ASSERT_EQ(Send(kRequestPitch, BuildPitch(0, static_cast<uint16_t>(i))), 0u);
    const auto journal = card_.Journal();
    ASSERT_EQ(journal.size(), kJournalLimit);
    EXPECT_EQ(journal.front().sequence, 5u);
    // The argument is the first sequence number wanted. The last one given is kJournalLimit + 4,
    // so two entries remain.
    EXPECT_EQ(card_.Journal(kJournalLimit + 3).size(), 2u);
}

TEST_F(CardFrames, InspectionRequestsReachTheSameCard) {
    std::vector<uint8_t> body = U32Fields({0x6000, 3});
    // The temporary vector lives until the end of the whole call, so its data pointer stays valid
    // while the words are copied.
    PutWords(body, std::vector<uint16_t>{7, 8, 9}.data(), 3);
    EXPECT_EQ(Inspect(kInspectPoke, body), 0u);
    EXPECT_EQ(CardWords(0x6000, 3), (std::vector<uint16_t>{7, 8, 9}));
    std::vector<uint8_t> peeked;
    EXPECT_EQ(Inspect(kInspectPeek, U32Fields({0x6001, 2}), &peeked), 0u);
    EXPECT_EQ(peeked, (std::vector<uint8_t>{8, 0, 9, 0}));
    // The first word, 0x3FFFF, exists and the second does not; the request is refused as a whole.
    EXPECT_EQ(Inspect(kInspectPeek, U32Fields({0x3FFFF, 2}), &peeked), kErrorInvalidParameter);
    // The count is one above the 0x8000-word block limit, though the address range itself would
    // fit in memory. The next request lacks its count field.
    EXPECT_EQ(Inspect(kInspectPeek, U32Fields({0, 0x8001})), kErrorInvalidParameter);
    EXPECT_EQ(Inspect(kInspectPeek, U32Fields({0})), kErrorInvalidParameter);

    // The fields follow FailNext's order: fail one pitch request with status 5, skipping none.
    EXPECT_EQ(Inspect(kInspectFailNext, U32Fields({kRequestPitch, 1, 5, 0})), 0u);
    EXPECT_EQ(Send(kRequestPitch, BuildPitch(1, 2)), 5u);
    EXPECT_EQ(Send(kRequestMainVolume, BuildChannelVolume(3, 4, 5)), 0u);

    std::vector<uint8_t> journalBody;
    // Inspection requests are not journalled, so the failed pitch request is entry 0 and the
    // volume request entry 1. Asking from 1 gives one entry, and 2 as the next sequence number.
    EXPECT_EQ(Inspect(kInspectJournal, U32Fields({1}), &journalBody), 0u);
    ByteReader in(journalBody.data(), journalBody.size());
    uint32_t next = 0;
    std::vector<JournalEntry> entries;
    ASSERT_TRUE(DecodeJournal(in, next, entries));
    EXPECT_EQ(next, 2u);
    ASSERT_EQ(entries.size(), 1u);
    EXPECT_EQ(entries[0].code, kRequestMainVolume);
    EXPECT_EQ(entries[0].input, BuildChannelVolume(3, 4, 5));

    std::vector<uint8_t> stateBody;
    EXPECT_EQ(Inspect(kInspectState, {}, &stateBody), 0u);
    ByteReader stateIn(stateBody.data(), stateBody.size());
    CardSnapshot snapshot;
    ASSERT_TRUE(DecodeSnapshot(stateIn, snapshot));
    EXPECT_EQ(snapshot.pages, 4u);
    EXPECT_EQ(snapshot.mapAddress, kMapAddress);
    EXPECT_EQ(snapshot.channels[3].mainLeft, 4);
    EXPECT_EQ(snapshot.channels[3].mainRight, 5);

    EXPECT_EQ(Inspect(kInspectClearJournal, {}), 0u);
    EXPECT_TRUE(card_.Journal().empty());
    EXPECT_EQ(Inspect(kInspectReset, {}), 0u);
    EXPECT_EQ(CardWords(0x6000, 3), std::vector<uint16_t>(3, 0));
    EXPECT_EQ(card_.Channels()[3], WaveChannel{});
    // A reset takes no body, so one stray byte is enough for a refusal.
    EXPECT_EQ(Inspect(kInspectReset, {1}), kErrorInvalidParameter);

    EXPECT_FALSE(card_.StopRequested());
    // Stopping only raises a flag for the card's owner to act on; the request itself is still
    // answered.
    EXPECT_EQ(Inspect(kInspectStop, {}), 0u);
    EXPECT_TRUE(card_.StopRequested());
}

TEST_F(CardFrames, JournalRepliesStayWithinAFrame) {
    for (int i = 0; i < 4; ++i)
        ASSERT_EQ(Write(0x10000, std::vector<uint16_t>(kMaxBlockWords, 1)), 0u);
    uint32_t from = 0;
    size_t total = 0;
    // Collects the journal over several replies, as the blocks may not fit in one frame. The round
    // limit ends the loop if replies stop making progress.
    for (int round = 0; round < 8 && total < 4; ++round) {
        std::vector<uint8_t> body;
        ASSERT_EQ(Inspect(kInspectJournal, U32Fields({from}), &body), 0u);
        EXPECT_LE(body.size() + kFrameHeaderBytes, kMaxFrameBytes);
        ByteReader in(body.data(), body.size());
        uint32_t next = 0;
        std::vector<JournalEntry> entries;
        ASSERT_TRUE(DecodeJournal(in, next, entries));
        ASSERT_FALSE(entries.empty());
        // An entry is sent whole or left for a later reply, never with its data cut.
        for (const JournalEntry& e : entries)
            EXPECT_EQ(e.data.size(), 2 * kMaxBlockWords);
        total += entries.size();
        // Continues after the last entry received, so none is repeated or skipped.
        from = entries.back().sequence + 1;
    }
    EXPECT_EQ(total, 4u);
}

TEST_F(CardFrames, TheJournalKeepsDataOnlyWhileAsked) {
    ASSERT_EQ(Inspect(kInspectJournalData, U32Fields({0})), 0u);
    ASSERT_EQ(Write(0x5000, std::vector<uint16_t>(300, 7)), 0u);
    ASSERT_EQ(Inspect(kInspectJournalData, U32Fields({1})), 0u);
    ASSERT_EQ(Write(0x5000, {1, 2}), 0u);
    // The switch accepts just 0 and 1, and needs its field.
    EXPECT_EQ(Inspect(kInspectJournalData, U32Fields({2})), kErrorInvalidParameter);
    EXPECT_EQ(Inspect(kInspectJournalData, {}), kErrorInvalidParameter);

    std::vector<uint8_t> body;
    ASSERT_EQ(Inspect(kInspectJournal, U32Fields({0}), &body), 0u);
    ByteReader in(body.data(), body.size());
    uint32_t next = 0;
    std::vector<JournalEntry> entries;
    ASSERT_TRUE(DecodeJournal(in, next, entries));
    ASSERT_EQ(entries.size(), 2u);
    // The setting counts when a request is recorded: turning data back on does not restore this
    // entry's bytes. The size, 300 words or 600 bytes, and the input fields are kept all the same.
    EXPECT_TRUE(entries[0].data.empty());  // the size only
    EXPECT_EQ(entries[0].dataBytes, 600u);
    EXPECT_EQ(LoadU32(entries[0].input.data() + 8), 300u);
    EXPECT_EQ(entries[1].data, (std::vector<uint8_t>{1, 0, 2, 0}));
    EXPECT_EQ(entries[1].dataBytes, 4u);
}

TEST_F(CardFrames, AConnectionsDataSectionCarriesItsBlocks) {
    std::vector<uint8_t> shared(kDataSectionBytes);
    // The section points into the vector, standing for memory that both ends map. The vector must
    // not be resized while the section is in use.
    DataSection section{shared.data(), shared.size()};
    std::vector<uint8_t> words(2 * kMaxBlockWords);
    // Random words would show a shifted or partly copied block, and the fixed seed makes a failure
    // repeatable.
    std::mt19937 random(23);
    for (uint8_t& b : words)
        b = static_cast<uint8_t>(random());
    const uint32_t source = host_.Add(words);
    const uint32_t destination = host_.Add(std::vector<uint8_t>(words.size(), 0));
    const RequestBuffer write = BuildWriteBlock(1, 0, static_cast<uint16_t>(kMaxBlockWords), source);
    const RequestBuffer read = BuildReadBlock(1, 0, static_cast<uint16_t>(kMaxBlockWords), destination);
    // Does what Send does, but gives the section to the encoder, the card and the decoder, and can
    // hand back the encoded frame for reuse.
    const auto send = [&](uint32_t code, const RequestBuffer& input, const DataSection* servedWith, Frame* sent) {
        Frame frame;
        EXPECT_EQ(EncodeDriverRequest(code, input.data(), input.size(), host_, frame, &section), 0u);
        if (sent)
            *sent = frame;
        const Frame reply = card_.Serve(frame.data(), frame.size(), 1, servedWith);
        return DecodeDriverReply(code, input.data(), reply.data(), reply.size(), host_, &section);
    };
    Frame writeFrame;
    ASSERT_EQ(send(kRequestWriteBlock, write, &section, &writeFrame), 0u);
    // Wipes the bytes the write left in the section; otherwise the read could seem right without
    // the card having supplied anything.
    std::fill(shared.begin(), shared.end(), 0);
    ASSERT_EQ(send(kRequestReadBlock, read, &section, nullptr), 0u);
    EXPECT_EQ(host_.Region(destination), words);
    EXPECT_EQ(card_.SectionRequests(), 2u);
    std::vector<uint8_t> count;
    // Asking for the count does not itself raise it.
    ASSERT_EQ(Inspect(kInspectSectionRequests, {}, &count), 0u);
    EXPECT_EQ(count, U32Fields({2}));
    const auto journal = card_.Journal();
    ASSERT_EQ(journal.size(), 2u);
    EXPECT_EQ(journal[0].code, kRequestWriteBlock);
    EXPECT_EQ(journal[0].dataBytes, words.size());
    EXPECT_EQ(journal[1].code, kRequestReadBlock);

    // Refused, with memory, journal and count as they were: the same frame on a connection
    // without a section, an offset whose block would run past the section's end, and a
    // code that is no driver request.
    const std::vector<uint16_t> before = CardWords(0x10000, kMaxBlockWords);
    Frame pastTheEnd = writeFrame;
    // Steps over the header, the inner code, the input size, 16 bytes of input and one more 4-byte
    // field to reach the offset. A full block starting at byte 2 then ends beyond the section.
    StoreU32(pastTheEnd.data() + kFrameHeaderBytes + 4 + 4 + 16 + 4, 2);
    // The wrapped code is a reset on purpose: if it were served, the memory and journal checks
    // below would fail.
    Frame inspection = MakeFrame(kRequestInSection, U32Fields({kInspectReset}));
    struct Case { const char* name; const Frame& frame; const DataSection* section; uint32_t status; };
    const Case refused[] = {
        {"no section", writeFrame, nullptr, kErrorInvalidFunction},
        {"past the end", pastTheEnd, &section, kErrorInvalidParameter},
        {"not a driver request", inspection, &section, kErrorInvalidFunction},
    };
    for (const Case& c : refused) {
        const Frame reply = card_.Serve(c.frame.data(), c.frame.size(), 1, c.section);
        EXPECT_EQ(LoadU32(reply.data() + 4), c.status) << c.name;
        EXPECT_EQ(reply.size(), kFrameHeaderBytes) << c.name;
    }
    EXPECT_EQ(CardWords(0x10000, kMaxBlockWords), before);
    EXPECT_EQ(card_.Journal().size(), 2u);
    EXPECT_EQ(card_.SectionRequests(), 2u);
}

TEST_F(CardFrames, DispatchTableTakesNewRequests) {
    const uint32_t code = RequestCode(0xF00);
    // A handler for a new code reads the request's body, appends the reply's body and returns the
    // status.
    card_.SetFrameHandler(code, [](ByteReader& in, std::vector<uint8_t>& out) {
        uint32_t v = 0;
        if (!in.U32(v))
            return kErrorInvalidParameter;
        PutU32(out, v + 1);
        // Written as 0u because both returns must have the same type for the lambda's return type
        // to be deduced.
        return 0u;
    });
    std::vector<uint8_t> reply;
    EXPECT_EQ(Inspect(code, U32Fields({41}), &reply), 0u);
    EXPECT_EQ(reply, U32Fields({42}));

    // Replaces the handler of an existing driver request. data[1] is the block copied back to the
    // result address, and 3 cannot come from the built-in handler, which answers above 7.
    card_.SetDriverHandler(kRequestBankLoad, [](CardState&, DriverRequest& r) {
        StoreU16(r.data[1].data(), 3);
        return 0u;
    });
    const uint32_t path = host_.Add({'x', 0, 0, 0});
    const uint32_t result = host_.Add({0, 0});
    EXPECT_EQ(Send(kRequestBankLoad, BuildBankLoad(path, result)), 0u);
    EXPECT_EQ(LoadU16(host_.Region(result).data()), 3);
}

TEST(CardFrameMutations, DamagedFramesAreAnsweredAndRefusalsChangeNothing) {
    // A single page, so the 0x10000-word copies taken below cover the whole of the card's memory.
    VirtualCard card(1);
    FakeHost host;
    const uint32_t words = host.Add({1, 2, 3, 4});
    const uint32_t path = host.Add({'a', 0, 0, 0});
    const uint32_t result = host.Add({0, 0, 0, 0});
    std::vector<Frame> seeds;
    const auto driver = [&](uint32_t code, const RequestBuffer& input) {
        Frame frame;
        // ASSERT macros need a function returning void, and here leave only the lambda, not the
        // test.
        ASSERT_EQ(EncodeDriverRequest(code, input.data(), input.size(), host, frame), 0u);
        seeds.push_back(frame);
    };
    driver(kRequestWriteBlock, BuildWriteBlock(0, 0x5000, 2, words));
    driver(kRequestReadBlock, BuildReadBlock(0, 0x5000, 2, words));
    driver(kRequestCommand, BuildCommand(5, words, 4));
    driver(kRequestBankLoad, BuildBankLoad(path, result));
    driver(kRequestSetMapAddress, BuildSetMapAddress(0x2000));
    driver(kRequestFilter, BuildFilter(1, 0x4A, 2));
    driver(kRequestBootstrap, BuildBootstrap(words, 2));
    std::vector<uint8_t> poke = U32Fields({0x5000, 2});
    PutWords(poke, std::vector<uint16_t>{9, 9}.data(), 2);
    seeds.push_back(MakeFrame(kInspectPoke, poke));
    seeds.push_back(MakeFrame(kInspectPeek, U32Fields({0x5000, 2})));
    seeds.push_back(MakeFrame(kInspectJournal, U32Fields({0})));
    seeds.push_back(MakeFrame(kInspectFailNext, U32Fields({kRequestPitch, 1, 5, 0})));

    // The fixed seed gives the same damaged frames on each run, so the round number in a failure
    // message identifies the frame.
    std::mt19937 random(20261220);
    const auto pick = [&](size_t n) { return static_cast<size_t>(random() % n); };
    std::vector<uint16_t> before(0x10000), after(0x10000);
    size_t refused = 0;
    for (int round = 0; round < 3000; ++round) {
        // Works on a copy; the seeds must stay intact for later rounds and for the final read.
        Frame frame = seeds[pick(seeds.size())];
        switch (pick(4)) {
        case 0:  // a few bytes changed
            for (size_t n = 1 + pick(3); n > 0; --n)
                frame[pick(frame.size())] = static_cast<uint8_t>(random());
            break;
        case 1:  // cut short, its length field kept or fixed
            // The new size is at least one byte shorter and can be 0, so the length field is only
            // rewritten when its four bytes are still there.
            frame.resize(pick(frame.size()));
            if (frame.size() >= 4 && pick(2))
                StoreU32(frame.data(), static_cast<uint32_t>(frame.size()));
            break;
        case 2:  // bytes added, its length field kept or fixed
            for (size_t n = 1 + pick(8); n > 0; --n)
                frame.push_back(static_cast<uint8_t>(random()));
            if (pick(2))
                StoreU32(frame.data(), static_cast<uint32_t>(frame.size()));
            break;
        default:  // a count or size field anywhere set to something large
            // Picks a whole 32-bit field after the length and code. A 32-byte frame has (32 - 8) /
            // 4 = 6 of them, at bytes 8 to 28. Below 12 bytes there are none, and the pick would
            // divide by zero.
            if (frame.size() >= 12)
                StoreU32(frame.data() + 4 * (2 + pick((frame.size() - 8) / 4)), static_cast<uint32_t>(random()));
            break;
        }
        // Copied afresh in each round, because a damaged frame may still be valid and change
        // memory rightfully.
        ASSERT_TRUE(card.ReadWords(0, 0x10000, before.data()));
        const uint32_t mapAddress = card.MapAddress();
        const Frame reply = card.Serve(frame.data(), frame.size());
        uint32_t status = 0;
        ByteReader body(nullptr, 0);
        ASSERT_TRUE(SplitFrame(reply.data(), reply.size(), status, body)) << round;
        // Accepted frames need only a well-formed reply; refused ones must carry no body and leave
        // memory and the map address as they were.
        if (status != 0) {
            ++refused;
            EXPECT_TRUE(body.AtEnd()) << round;
            ASSERT_TRUE(card.ReadWords(0, 0x10000, after.data()));
            ASSERT_EQ(after, before) << "round " << round;
            ASSERT_EQ(card.MapAddress(), mapAddress) << round;
        }
    }
    // Guards the test itself: if hardly any frames were refused, the checks above would have
    // proved little.
    EXPECT_GT(refused, 1000u);
    // The card serves on: an intact read after a reset (which also drops injected faults).
    card.Reset();
    const Frame reply = card.Serve(seeds[1].data(), seeds[1].size());
    EXPECT_EQ(LoadU32(reply.data() + 4), 0u);
    // seeds[1] is the two-word read, so its reply is the header, a 4-byte length and 4 bytes of
    // data.
    EXPECT_EQ(reply.size(), kFrameHeaderBytes + 4 + 4u);
}

/*
 * Feeds RIFF files built in memory to SplitRmi and checks the bank and MIDI bytes it copies out,
 * its result and its progress texts. Riff and Filled make the input; Split runs it with a SplitRun
 * that gathers both outputs, the result and the texts for the test to read afterwards. Failures
 * are provoked from three sides: an incomplete or unsuitable file, an output that refuses a write,
 * and a progress callback that asks to stop.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "core/RmiSplit.h"
#include "dls/tests/DlsBuilder.h"

namespace {

using Bytes = std::vector<uint8_t>;
using toolkit::dls::testing::RiffChunkBytes;
using toolkit::dls::testing::RiffListBytes;

Bytes Riff(const char* form, const std::vector<std::pair<const char*, Bytes>>& chunks) {
    std::vector<Bytes> parts;
    for (const auto& c : chunks)
        parts.push_back(RiffChunkBytes(c.first, c.second));
    return RiffListBytes("RIFF", form, parts);
}

// The step 7 is odd, so the pattern repeats after 256 bytes and not sooner. 10000 is no multiple
// of 256, so a 10000-byte piece that is skipped or written twice changes what stands at the later
// offsets.
Bytes Filled(size_t n, uint8_t seed) {
    Bytes b(n);
    for (size_t i = 0; i < n; ++i)
        b[i] = static_cast<uint8_t>(seed + i * 7);
    return b;
}

class MemoryOutput : public toolkit::ByteSink {
public:
    bool Write(const void* data, size_t size) override {
        // Counts the writes still accepted: with 1 the first write succeeds and the second is
        // refused before its bytes are stored.
        if (failAfter == 0)
            return false;
        --failAfter;
        bytes.insert(bytes.end(), static_cast<const uint8_t*>(data), static_cast<const uint8_t*>(data) + size);
        return true;
    }
    uint64_t Written() const override { return bytes.size(); }
    Bytes bytes;
    int failAfter = 1 << 30;
};

struct SplitRun {
    tessaly::SRmiResult result;
    MemoryOutput bank, midi;
    std::vector<std::string> progress;
    size_t stopAt = 0;  // the progress text after which the split is stopped, 0 never
};

void Split(const Bytes& file, SplitRun* run) {
    toolkit::MemorySource input(file.data(), file.size(), "song.rmi");
    run->result = tessaly::SplitRmi(input, run->bank, run->midi,
                                    [run](const std::string& text) {
                                        run->progress.push_back(text);
                                        // The size is taken after the push and so is at least 1,
                                        // which is why a stopAt of 0 lets the split run to its
                                        // end.
                                        return run->progress.size() != run->stopAt;
                                    });
}

TEST(RmiSplit, CopiesBothChunksWithPercentTexts) {
    // Copying goes in pieces of 10000 bytes with a text before each: 25000 bytes give 0, 40 and 80
    // percent, and 10001 bytes give 0 and 99, as the percentage is rounded down.
    const Bytes midi = Filled(25000, 1), bank = Filled(10001, 2);
    SplitRun run;
    Split(Riff("RMID", {{"LIST", Filled(13, 0)}, {"data", midi}, {"drsb", bank}}), &run);
    EXPECT_EQ(run.result.bank, tessaly::ERmiBank::CompiledBank) << run.result.message;
    EXPECT_EQ(run.midi.bytes, midi);
    EXPECT_EQ(run.bank.bytes, bank);
    const std::vector<std::string> expected = {
        "Reading \"data\" chunk 0 Percent done...", "Reading \"data\" chunk 40 Percent done...",
        "Reading \"data\" chunk 80 Percent done...", "Reading \"drsb\" chunk 0 Percent done...",
        "Reading \"drsb\" chunk 99 Percent done..."};
    EXPECT_EQ(run.progress, expected);
}

TEST(RmiSplit, FailuresEachWithTheirMessage) {
    struct Case {
        const char* what;
        Bytes file;
        const char* message;
    };
    Bytes truncated = Riff("RMID", {{"data", Filled(30000, 3)}, {"drsb", Filled(10, 4)}});
    // The RIFF and chunk headers take 20 bytes, so 19980 of the announced 30000 data bytes are
    // left.
    truncated.resize(20000);
    Bytes cutBank = Riff("RMID", {{"data", Filled(10, 3)}, {"drsb", Filled(20000, 4)}});
    cutBank.resize(cutBank.size() - 5);
    // The search for "drsb" goes on after the "data" chunk, so a bank placed before it counts as
    // missing.
    const Case cases[] = {
        {"not RIFF", Bytes(64, 'x'), "Can't open \"data\" chunk! Exiting..."},
        {"empty", Bytes(), "Can't open \"data\" chunk! Exiting..."},
        {"no data", Riff("RMID", {{"drsb", Filled(10, 4)}}), "Can't open \"data\" chunk! Exiting..."},
        {"drsb first", Riff("RMID", {{"drsb", Filled(10, 4)}, {"data", Filled(10, 3)}}),
         "Can't open \"drsb\" chunk! Exiting..."},
        {"no bank", Riff("RMID", {{"data", Filled(10, 3)}}), "Can't open \"drsb\" chunk! Exiting..."},
        {"short data", truncated, "Can't read data in \"data\" chunk! Exiting..."},
        {"short bank", cutBank, "Can't read data in \"drsb\" chunk! Exiting..."},
    };
    for (const auto& c : cases) {
        SplitRun run;
        Split(c.file, &run);
        EXPECT_EQ(run.result.bank, tessaly::ERmiBank::None) << c.what;
        EXPECT_EQ(run.result.message, c.message) << c.what;
    }
}

TEST(RmiSplit, WriteFailureIsAFailure) {
    SplitRun run;
    run.midi.failAfter = 1;
    const Bytes file = Riff("RMID", {{"data", Filled(25000, 1)}, {"drsb", Filled(10, 2)}});
    toolkit::MemorySource input(file.data(), file.size(), "song.rmi");
    run.result = tessaly::SplitRmi(input, run.bank, run.midi, nullptr);
    EXPECT_EQ(run.result.bank, tessaly::ERmiBank::None);
    EXPECT_EQ(run.result.message, "Can't write data of \"data\" chunk! Exiting...");
}

TEST(RmiSplit, StopsBetweenPieces) {
    SplitRun run;
    // The second text comes before the second piece and its callback returns false, so one piece
    // has been written by then.
    run.stopAt = 2;
    Split(Riff("RMID", {{"data", Filled(25000, 1)}, {"drsb", Filled(10, 2)}}), &run);
    EXPECT_EQ(run.result.bank, tessaly::ERmiBank::None);
    EXPECT_EQ(run.result.message, "");
    EXPECT_EQ(run.midi.bytes.size(), 10000u);
    EXPECT_TRUE(run.bank.bytes.empty());
}

TEST(RmiSplit, EmbeddedDlsCollectionWhenThereIsNoBank) {
    const Bytes dls = Riff("DLS ", {{"colh", Filled(4, 5)}, {"lins", Filled(33, 6)}});
    // The collection is joined as it is, because Riff would put a second chunk header around it.
    const Bytes file = RiffListBytes("RIFF", "RMID", {RiffChunkBytes("data", Filled(11, 3)), dls});
    SplitRun run;
    Split(file, &run);
    EXPECT_EQ(run.result.bank, tessaly::ERmiBank::DlsCollection) << run.result.message;
    EXPECT_EQ(run.bank.bytes, dls);

    // A nested RIFF of another form is no collection.
    SplitRun other;
    Split(Riff("RMID", {{"data", Filled(11, 3)}, {"RIFF", Bytes{'W', 'A', 'V', 'E', 1, 2}}}), &other);
    EXPECT_EQ(other.result.bank, tessaly::ERmiBank::None);
    EXPECT_EQ(other.result.message, "Can't open \"drsb\" chunk! Exiting...");
}

} // namespace

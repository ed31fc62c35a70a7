// The full check of a compiled bank: what the compiler writes passes, and each broken
// rule is named with its offset.
#include <gtest/gtest.h>

#include <functional>

#include "CompilerTestKit.h"

using namespace common;

namespace toolkit {
namespace {

// Two instruments and a drum set of two keys in one exclusive group.
CompileRun GoodBank(const TempDir& dir) {
    const WaveFile wave = MakeWave("w", 8, 1);
    const InstrumentFile piano = MakeInstrument("Piano", {&wave});
    const InstrumentFile kick = MakeInstrument("Kick", {&wave});
    // Piano is listed before Kick, but Kick's program 2 sorts before Piano's 5. The drum entry
    // comes after both instrument entries, which the offsets in the test below rely on.
    return RunCompile(dir, BuildUserBank({piano, kick}, {wave},
                                         "Piano $ins 5\nKick $ins 2,1\nDrm0 $drm 0,36,37\nKick $exc 0\nPiano $exc 0\n"
                                         "$end\n"));
}

// Relocation offsets are relative to the PARA data, so paraOffset turns them into file offsets. A
// result of 0 means that no relocation of this kind exists.
std::size_t FirstRelocation(const CompiledBank& bank, std::uint8_t kind) {
    for (const Relocation& r : bank.relocations)
        if (r.kind == kind)
            return bank.paraOffset + r.offset;
    return 0;
}

TEST(CheckCompiledBank, EachBrokenRuleIsNamedWithItsOffset) {
    TempDir dir;
    const CompileRun run = GoodBank(dir);
    ASSERT_TRUE(run.ok) << (run.messages.empty() ? "" : run.messages[0]);
    const CompiledBank& bank = run.parsed;
    ASSERT_EQ(bank.instruments.size(), 2u);
    ASSERT_EQ(bank.drums.size(), 1u);
    // PRIO takes 8 header and 10 data bytes, and the IMAP header takes 8 more, so the first map
    // entry is at byte 26.
    const std::size_t imap = 26;
    // Drum addresses count words, hence the factor 2. No page term is added, so this holds only
    // for a set in page 0.
    const std::size_t drumBlock = bank.paraOffset + 2ull * bank.drums[0].address;
    // Three entries of 6 bytes, 4 closing bytes and the RLOC header put the first relocation at
    // byte 56.
    const std::size_t rloc = imap + 6 * 3 + 4 + 8;
    struct Case {
        const char* rule;
        std::size_t offset;
        std::function<void(Bytes&)> breakIt;
    };
    // Each case breaks one rule and gives the file offset the message must name. The variation
    // case skips two instrument entries and the FFFF word after them, then goes to byte 2 of the
    // drum entry. In the drum block, byte 8 follows the marker, the two key numbers and two
    // address words.
    const Case cases[] = {
        {"the bank name is not printable ASCII", 9, [](Bytes& b) { b[9] = 0x01; }},
        {"byte 9 of PRIO is not 0", 17, [](Bytes& b) { b[17] = 1; }},
        {"instrument entries are not sorted", imap + 6,
         [&](Bytes& b) { std::swap_ranges(b.begin() + imap, b.begin() + imap + 6, b.begin() + imap + 6); }},
        {"a drum-set entry with a variation", imap + 6 * 2 + 2 + 2, [&](Bytes& b) { b[imap + 6 * 2 + 2 + 2] = 3; }},
        {"a word relocated twice", bank.paraOffset + bank.relocations[0].offset,
         [&](Bytes& b) { std::copy_n(b.begin() + rloc, 6, b.begin() + rloc + 6); }},
        {"a pointer (0xFFFF) past the data of its page 0", FirstRelocation(bank, kRelocParameter),
         [&](Bytes& b) { b[FirstRelocation(bank, kRelocParameter)] = b[FirstRelocation(bank, kRelocParameter) + 1] = 0xFF; }},
        {"a sample address past SAMP", FirstRelocation(bank, kRelocSample),
         [&](Bytes& b) { b[FirstRelocation(bank, kRelocSample) + 3] = 0x7F; }},
        {"drum set 0 does not start with the FFFF marker", drumBlock, [&](Bytes& b) { b[drumBlock] = 0; }},
        {"drum set 0 has keys 37 to 36", drumBlock + 2, [&](Bytes& b) { std::swap(b[drumBlock + 2], b[drumBlock + 3]); }},
        {"the exclusive groups of drum set 0 are not closed by 255", drumBlock + 8,
         [&](Bytes& b) { b[drumBlock + 8] = 0; }},
        {"sample page 0 does not start with its 16 zero words", bank.sampOffset + 2,
         [&](Bytes& b) { b[bank.sampOffset + 2] = 1; }},
    };
    CompiledBank checked;
    std::string error;
    // The unbroken bank must pass first, or the refusals below would prove nothing.
    ASSERT_TRUE(CheckCompiledBank(run.bank.data(), run.bank.size(), "good.94b", checked, error)) << error;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.rule);
        Bytes broken = run.bank;
        c.breakIt(broken);
        // A change that left the bytes as they were, such as swapping equal entries, would make
        // the case meaningless.
        ASSERT_NE(broken, run.bank);
        EXPECT_FALSE(CheckCompiledBank(broken.data(), broken.size(), "bad.94b", checked, error));
        // rfind from position 0 matches only at the start, so the message must open with the file
        // name and the exact offset.
        EXPECT_EQ(error.rfind("bad.94b: offset " + std::to_string(c.offset) + ": ", 0), 0u) << error;
        EXPECT_NE(error.find(c.rule), std::string::npos) << error;
    }
}

} // namespace
} // namespace toolkit

/*
 * Feeds arbitrary bytes to bank placement, the MIDI map parser, the MIDI file reader and the
 * card's frame dispatch, and checks after each step that the results hold together. A target
 * returns whether it accepted the input, while a broken promise goes to Check, so a refusal is a
 * normal outcome. Each run builds its own memory or card, so no input depends on an earlier one.
 * Targets and Seeds are tied by name: Seeds makes valid inputs for each name, mostly with the
 * encoders whose counterparts the targets exercise.
 */
#include "CardTargets.h"

#include <algorithm>

#include "BankFixture.h"
#include "FakeHost.h"
#include "RegisterRequests.h"
#include "card/BankPlacement.h"
#include "card/Inspection.h"
#include "card/VirtualCard.h"
#include "cardmodel/CardFrame.h"
#include "cardmodel/BankCaps.h"
#include "cardmodel/BankSlots.h"
#include "events/MidiFile.h"
#include "common/ByteOrder.h"
#include "card/CardMemory.h"

using namespace common;

namespace card::fuzz {

using fuzz_support::Check;

using namespace cardmodel;

namespace {

// CardBank copies and compares the whole memory in each round, so the page count sets the cost of
// a run.
constexpr uint32_t kFuzzPages = 1;

// A failed read counts as a broken promise, so callers must ask only for ranges inside the memory.
std::vector<uint16_t> Words(const CardMemory& memory, uint32_t address, uint32_t count) {
    std::vector<uint16_t> words(count);
    Check(memory.Read(address, count, words.data()));
    return words;
}

// Pendrel's view of the card after a placement: the table reads, its extension starts
// right after it, the caps count the loaded slots, and unloading every slot gives back
// the initial map.
void CheckPendrelView(const CardMemory& memory, const std::vector<uint16_t>& initialMap) {
    // The bank table lies directly behind the map, so one read covers both and the second pointer
    // is kMapWords further on.
    const std::vector<uint16_t> head = Words(memory, kMapAddress, kMapWords + kBankTableWords);
    MemoryMap map = MemoryMap::FromWords(head.data());
    BankTable banks = BankTableFromWords(head.data() + kMapWords);
    MidiMapPlace place;
    Check(LocateMidiMap(map, kMapAddress, place));
    // Table and extension are read as one run of words, which is right only because the extension
    // begins where the table ends.
    std::vector<uint16_t> table = Words(memory, place.address, place.words + place.extensionWords);
    MidiMapLists lists;
    Check(ParseMidiMap(table.data(), table.size(), place.address, lists));
    // The table's first word is its own length, without the extension.
    Check(table[0] == place.words);
    uint8_t caps[kBankCapsBytes];
    FillBankCaps(map, banks, caps);
    uint32_t loaded = 0;
    for (const BankSlot& slot : banks)
        loaded += SlotIsLoaded(slot) ? 1 : 0;
    // The 32-bit field at offset 8 of the caps is the number of loaded slots, counted here
    // independently from the bank table.
    Check(LoadU32(caps + 8) == loaded);
    // Works on the local copies of map, banks and table. The card's memory keeps the bank, so the
    // next round still meets a loaded card.
    Check(UnloadBanks(kAllSlots, kMapAddress, place.address, map, banks, table));
    std::vector<uint16_t> mapWords(kMapWords);
    map.ToWords(mapWords.data());
    Check(mapWords == initialMap);
    Check(table[0] == kEmptyMidiMapWords);
}

} // namespace

bool CardBank(const std::uint8_t* data, std::size_t size) {
    CardMemory memory(kFuzzPages);
    // Taken before any bank is placed, since both rounds must unload back to this state and not to
    // that of the previous round.
    const std::vector<uint16_t> initialMap = Words(memory, kMapAddress, kMapWords);
    bool placed = false;
    // The second round places the same file again, now beside the bank of the first, where it may
    // be refused for lack of room.
    for (int round = 0; round < 2; ++round) {
        const std::vector<uint16_t> before = Words(memory, 0, memory.Size());
        std::string error;
        const uint16_t answer = PlaceBank(memory, kMapAddress, data, size, "fuzz.94b", error);
        // Answers 0 to 7 are slots. Larger ones are refusals, which must lie in the known range of
        // codes, carry a message and leave every word of memory as it was.
        if (answer > 7) {
            Check(answer >= kBankFileUnreadable && answer <= kBankCardTablesBad && !error.empty());
            Check(Words(memory, 0, memory.Size()) == before);
            continue;
        }
        // The first bank in an empty card must get slot 0; once one is in, any slot is accepted.
        // If round 0 was refused, the same file on unchanged memory should be refused again, and a
        // late answer of slot 0 fails this check.
        Check(answer == round || placed);
        placed = true;
        CheckPendrelView(memory, initialMap);
    }
    // True if either round placed the bank, so a refusal in the second round still counts as
    // accepted input.
    return placed;
}

bool MidiMapTable(const std::uint8_t* data, std::size_t size) {
    constexpr uint32_t kAddress = kMidiMapAddress;
    // An odd last byte is dropped: 7 bytes give 3 words.
    std::vector<uint16_t> words(size / 2);
    LoadWords(data, words.size(), words.data());
    MidiMapLists lists;
    if (!ParseMidiMap(words.data(), words.size(), kAddress, lists))
        return false;
    std::vector<uint16_t> rebuilt = words;
    // A rebuild may decline; only a finished one is checked. It is parsed with the address it was
    // rebuilt for, and all four lists must come back equal.
    if (RebuildMidiMap(kAddress, lists, rebuilt)) {
        MidiMapLists again;
        Check(ParseMidiMap(rebuilt.data(), rebuilt.size(), kAddress, again));
        Check(again.instruments == lists.instruments && again.backupInstruments == lists.backupInstruments &&
              again.drumsets == lists.drumsets && again.backupDrumsets == lists.backupDrumsets);
    }
    BankTable banks{};
    // 37 has no common factor with 128, so the slots get different priorities out of order: 0, 37,
    // 74, 111, 20 and so on.
    for (size_t s = 0; s < kBankSlots; ++s)
        banks[s].priority = static_cast<uint16_t>(s * 37 % 128);
    std::vector<uint16_t> table = words;
    // Slot and priority come from the input's size, so a failing input repeats exactly. A size of
    // 300 gives priority 300 % 128 = 44.
    if (SetBankPriority(static_cast<uint16_t>(size % kBankSlots), static_cast<uint16_t>(size % 128), kAddress, banks, table)) {
        MidiMapLists after;
        Check(ParseMidiMap(table.data(), table.size(), kAddress, after));
        // Only the lengths of the two main lists are compared here, not their records.
        Check(after.instruments.size() == lists.instruments.size() && after.drumsets.size() == lists.drumsets.size());
    }
    return true;
}

bool MidiFile(const std::uint8_t* data, std::size_t size) {
    std::vector<midi::Event> events;
    std::string error;
    if (!midi::ReadMidiFile(data, size, events, error)) {
        Check(!error.empty() && events.empty());
        return false;
    }
    // The test of i guards the look at the event before the first one. Equal stamps are allowed;
    // only a step back in time fails.
    for (std::size_t i = 0; i < events.size(); ++i)
        Check(midi::IsShortMessage(events[i].status, events[i].data1, events[i].data2) &&
              !(i && events[i].stamp < events[i - 1].stamp));
    return true;
}

bool CardFrames(const std::uint8_t* data, std::size_t size) {
    VirtualCard card(kFuzzPages);
    // Must be set before the first frame is served. The handler returns 0, so the request itself
    // succeeds and the refusal travels as a code in its data.
    card.SetDriverHandler(kRequestBankLoad, [](CardState&, DriverRequest& r) {
        StoreU16(r.data[1].data(), kBankFileUnreadable);
        return 0u;
    });
    constexpr uint32_t kConnection = 1;
    bool served = false;
    // The subtraction can't wrap: length never exceeds the bytes left, so at stays at or below
    // size. A tail shorter than a header ends the loop.
    for (std::size_t at = 0; size - at >= kFrameHeaderBytes && !card.StopRequested();) {
        const uint32_t declared = LoadU32(data + at);
        // A declared length below the header is raised to it, so a 0 still moves on and the loop
        // ends. One that is too long is cut: 5000 declared with 100 bytes left is served as 100.
        const std::size_t length =
            declared < kFrameHeaderBytes ? kFrameHeaderBytes : std::min<std::size_t>(declared, size - at);
        const Frame reply = card.Serve(data + at, length, kConnection);
        uint32_t status = 0;
        ByteReader body(nullptr, 0);
        Check(reply.size() <= kMaxFrameBytes && SplitFrame(reply.data(), reply.size(), status, body));
        Check(status == 0 || body.AtEnd());
        // One accepted frame is enough for the input to count as accepted, whatever the others
        // answer.
        served = served || status == 0;
        at += length;
    }
    // The connection ends before rendering, so the audio runs on the memory and voices the frames
    // left with no client attached.
    card.EndConnection(kConnection);
    // Room for 256 frames of two channels.
    int16_t audio[2 * 256];
    card.RenderAudio(256, audio);
    return served;
}

const std::vector<Target>& Targets() {
    // Built on the first call and kept, so the returned reference stays valid. The names must
    // match those that Seeds compares.
    static const std::vector<Target> targets = {
        {"card_bank", CardBank}, {"midi_map", MidiMapTable}, {"midi_file", MidiFile}, {"card_frames", CardFrames}};
    return targets;
}

std::vector<std::pair<std::string, std::vector<std::uint8_t>>> Seeds(const std::string& target) {
    using fixture::BankContents;
    using fixture::SmallBank;
    std::vector<std::pair<std::string, std::vector<std::uint8_t>>> seeds;
    if (target == "card_bank") {
        // The four banks differ in shape: a plain one, one with drums, one with relocations and
        // one without parameters, so that each kind starts from an accepted file.
        BankContents drums = SmallBank("DRUMS", 20, {{0, 0}, {1, 3}});
        drums.drums = {{0, 0, 0, 4}, {8, 0, 0, 6}};
        BankContents relocated = SmallBank("RELOC", 5);
        relocated.parameters[1] = 4;
        relocated.parameters[4] = 0x10, relocated.parameters[5] = 0;
        relocated.parameters[8] = 3, relocated.parameters[9] = 0x4000, relocated.parameters[10] = 0;
        relocated.relocations = {{2, 0, 0}, {8, 3, 0}, {16, 4, 0}};
        BankContents samplesOnly = SmallBank("WAVES", 1, {});
        samplesOnly.withParameters = false;
        seeds = {{"small.94b", fixture::MakeBank(SmallBank("SMALL", 0))},
                 {"drums.94b", fixture::MakeBank(drums)},
                 {"relocated.94b", fixture::MakeBank(relocated)},
                 {"samples.94b", fixture::MakeBank(samplesOnly)}};
    } else if (target == "midi_map") {
        MidiMapLists lists;
        lists.instruments = {{0, 0, 2, 0x10}, {0, 1, 4, 0x11}, {127, 0, 0, 0x12}};
        lists.backupInstruments = {{0, 0, 0, 0x20}};
        lists.drumsets = {{0, 0, 2, 0x30}};
        lists.backupDrumsets = {{0, 0, 6, 0x31}};
        const uint16_t spare[kMidiMapSpareWords] = {};
        // A table without records is valid as well and must parse, so it is a seed beside the one
        // that fills all four lists.
        for (const auto& [name, l] : {std::pair<const char*, MidiMapLists>{"empty.map", {}}, {"records.map", lists}}) {
            std::vector<uint8_t> bytes;
            // Built for kMidiMapAddress, the address MidiMapTable parses with; the two must stay
            // the same for the seed to be accepted.
            const std::vector<uint16_t> words = BuildMidiMap(kMidiMapAddress, spare, l);
            PutWords(bytes, words.data(), words.size());
            seeds.push_back({name, bytes});
        }
    } else if (target == "card_frames") {
        // Driver requests as the library frames them, inspection and register requests.
        FakeHost host;
        // 32 bytes are 16 words, the count that the block write and read below ask for.
        const uint32_t words = host.Add(std::vector<uint8_t>(32, 0x5A));
        const uint32_t result = host.Add(std::vector<uint8_t>(4));
        // Encoding looks up the caller's buffers in host, so they must be added before a request
        // that names them is framed.
        const auto driver = [&host](uint32_t code, const RequestBuffer& input) {
            Frame frame;
            Check(EncodeDriverRequest(code, input.data(), input.size(), host, frame) == 0);
            return frame;
        };
        // The order matters, as one card serves them all: the block is written before it is read.
        // The first entry also serves as a seed by itself.
        const std::vector<Frame> frames = {
            driver(kRequestGetMapAddress, BuildGetMapAddress(result)),
            driver(kRequestWriteBlock, BuildWriteBlock(0, 0x4000, 16, words)),
            driver(kRequestReadBlock, BuildReadBlock(0, 0x4000, 16, words)),
            driver(kRequestCommand, BuildCommand(0x30, words, 1)),
            driver(kRequestPitch, BuildPitch(2, 0x1234)),
            MakeFrame(kInspectPeek, U32Fields({kMapAddress, kMapWords})),
            MakeFrame(kInspectJournal, U32Fields({0})),
            MakeFrame(kRegisterProgram, U32Fields({8})),
            MakeFrame(kInspectState, nullptr, 0),
        };
        // The frames are joined without separators; CardFrames finds each next one by the length
        // in its header.
        std::vector<uint8_t> all;
        for (const Frame& frame : frames)
            all.insert(all.end(), frame.begin(), frame.end());
        seeds = {{"requests.frames", all}, {"map-address.frame", frames[0]}};
    } else if (target == "midi_file") {
        // Two tracks: a tempo, then notes with running status and a system exclusive.
        seeds = {{"song.mid",
                  {'M', 'T', 'h', 'd', 0, 0, 0, 6, 0, 1, 0, 2, 0x01, 0xE0,
                   'M', 'T', 'r', 'k', 0, 0, 0, 11, 0x00, 0xFF, 0x51, 0x03, 0x07, 0xA1, 0x20, 0x00, 0xFF, 0x2F, 0x00,
                   'M', 'T', 'r', 'k', 0, 0, 0, 19, 0x00, 0xC9, 16, 0x00, 0x99, 36, 100, 0x83, 0x60, 36, 0,
                   0x00, 0xF0, 0x01, 0xF7, 0x00, 0xFF, 0x2F, 0x00}}};
    }
    // An unknown target name matches no branch and gives an empty list.
    return seeds;
}

} // namespace card::fuzz

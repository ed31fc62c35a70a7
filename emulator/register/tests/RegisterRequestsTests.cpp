// The register's requests through the card's own dispatch, as frames on its pipe.
#include <gtest/gtest.h>

#include <vector>

#include "RegisterRequests.h"
#include "cardmodel/CardFrame.h"
#include "card/VirtualCard.h"

using namespace card;

namespace {

// The status starts as all ones, so a reply that was not filled in does not pass for success,
// which is 0.
struct Reply {
    uint32_t status = 0xFFFFFFFF;
    std::vector<uint8_t> body;
};

// Runs one request through the card in process, without a pipe: the code and body become a frame,
// the card serves it, and the answering frame is split into status and body.
Reply Send(VirtualCard& virtualCard, uint32_t code, const std::vector<uint8_t>& body) {
    const cardmodel::Frame request = cardmodel::MakeFrame(code, body);
    const cardmodel::Frame frame = virtualCard.Serve(request.data(), request.size());
    Reply reply;
    // Starts out empty; SplitFrame sets it to what follows the status.
    common::ByteReader rest(nullptr, 0);
    EXPECT_TRUE(cardmodel::SplitFrame(frame.data(), frame.size(), reply.status, rest));
    reply.body = rest.Rest();
    return reply;
}

std::vector<uint8_t> U32(uint32_t value) {
    std::vector<uint8_t> out;
    common::PutU32(out, value);
    return out;
}

// The answer of a register or unregister request, or 0xDEAD when the card refused it.
uint32_t Answer(VirtualCard& virtualCard, uint32_t code, uint32_t id) {
    const Reply reply = Send(virtualCard, code, U32(id));
    // 0xDEAD matches none of the answers the tests expect, so a refused request or a body of the
    // wrong size shows up as a failed comparison.
    if (reply.status != 0 || reply.body.size() != 4)
        return 0xDEAD;
    return common::LoadU32(reply.body.data());
}

} // namespace

// The register is not installed by the test, so the answers show that the card brings its own.
// They also show that its counts last from one request to the next, as the bank manager blocks
// Caldery until it is unregistered.
TEST(RegisterRequests, EveryCardKeepsARegister) {
    VirtualCard virtualCard(1);
    EXPECT_EQ(Answer(virtualCard, kRegisterProgram, kBankManager), kRegistered);
    EXPECT_EQ(Answer(virtualCard, kRegisterProgram, kCaldery), kBankManager);
    EXPECT_EQ(Answer(virtualCard, kUnregisterProgram, kBankManager), kRegistered);
    EXPECT_EQ(Answer(virtualCard, kUnregisterProgram, kBankManager), kNotRegistered);
    EXPECT_EQ(Answer(virtualCard, kRegisterProgram, kCaldery), kRegistered);
}

TEST(RegisterRequests, ConfigurationAndBusyPortsAreSet) {
    VirtualCard virtualCard(1);
    EXPECT_EQ(Send(virtualCard, kSetConfiguration, U32(1)).status, 0u);
    EXPECT_EQ(Send(virtualCard, kSetBusyPorts, U32(kRecordPortsBusy)).status, 0u);
    EXPECT_EQ(Answer(virtualCard, kRegisterProgram, kEffectsConsole), kConfigurationConflict | kEffectsConsole);
    EXPECT_EQ(Answer(virtualCard, kRegisterProgram, kOctavo), kRegistered);
    EXPECT_EQ(Answer(virtualCard, kRegisterProgram, kWaveRecord), kPortsBusy);
    EXPECT_EQ(Answer(virtualCard, kRegisterProgram, kWavePlayback), kRegistered);

    const Reply state = Send(virtualCard, kRegisterState, {});
    // An assertion that ends the test, since decoding the body of a failed request would tell
    // nothing.
    ASSERT_EQ(state.status, 0u);
    RegisterSnapshot snapshot;
    ASSERT_TRUE(DecodeRegisterSnapshot(state.body.data(), state.body.size(), snapshot));
    EXPECT_EQ(snapshot.configuration, Configuration::Octavo);
    EXPECT_EQ(snapshot.busyPorts, kRecordPortsBusy);
    // Four programs asked and two are listed: the refused effects console and wave recording leave
    // no entry.
    const std::map<uint16_t, uint32_t> running = {{kOctavo, 1}, {kWavePlayback, 1}};
    EXPECT_EQ(snapshot.running, running);
}

// Covers bodies that are missing, one byte short and one byte long, values just past the allowed
// range (configuration 2, port bits 4), and a body where none is wanted. The registrations at the
// end show that the card is still in multimedia with playback free.
TEST(RegisterRequests, MalformedBodiesAreRefused) {
    VirtualCard virtualCard(1);
    struct Case { uint32_t code; std::vector<uint8_t> body; };
    const Case cases[] = {
        {kRegisterProgram, {}},
        {kRegisterProgram, {1, 0, 0}},
        {kUnregisterProgram, {1, 0, 0, 0, 0}},
        {kSetConfiguration, U32(2)},
        {kSetBusyPorts, U32(4)},
        {kRegisterState, U32(0)},
    };
    for (const Case& c : cases)
        EXPECT_EQ(Send(virtualCard, c.code, c.body).status, cardmodel::kErrorInvalidParameter) << std::hex << c.code;
    // nothing changed
    EXPECT_EQ(Answer(virtualCard, kRegisterProgram, kOctavo), kConfigurationConflict | kOctavo);
    EXPECT_EQ(Answer(virtualCard, kRegisterProgram, kWavePlayback), kRegistered);
}

// The encoded snapshot is 28 bytes: configuration at 0, ports at 4, the number of entries at 8,
// then two pairs of id and count from 12 on. The offsets in the damage table rest on this layout.
TEST(RegisterRequests, SnapshotRoundTripAndDamagedSnapshots) {
    RegisterSnapshot snapshot;
    snapshot.configuration = Configuration::Octavo;
    snapshot.busyPorts = kPlaybackPortsBusy;
    snapshot.running = {{1, 2}, {255, 1}};
    std::vector<uint8_t> bytes;
    EncodeRegisterSnapshot(snapshot, bytes);
    RegisterSnapshot back;
    ASSERT_TRUE(DecodeRegisterSnapshot(bytes.data(), bytes.size(), back));
    EXPECT_EQ(back.configuration, snapshot.configuration);
    EXPECT_EQ(back.busyPorts, snapshot.busyPorts);
    EXPECT_EQ(back.running, snapshot.running);

    // A nonzero cut drops that many bytes from the end; otherwise the byte at offset at is
    // replaced by value.
    struct Damage { const char* what; size_t cut; size_t at; uint8_t value; };
    // Cutting 4 bytes leaves 12 after the header, room for one pair where two are announced. A
    // count of 3 likewise exceeds the two pairs present. Byte 14 is the third byte of the first
    // id, so setting it to 1 turns id 1 into 0x10001.
    const Damage damages[] = {
        {"cut short", 4, 0, 0},
        {"bad configuration", 0, 0, 2},
        {"bad ports", 0, 4, 9},
        {"count beyond the data", 0, 8, 3},
        {"id beyond 16 bits", 0, 14, 1},
    };
    for (const Damage& d : damages) {
        std::vector<uint8_t> damaged = bytes;
        damaged.resize(damaged.size() - d.cut);
        if (!d.cut)
            damaged[d.at] = d.value;
        EXPECT_FALSE(DecodeRegisterSnapshot(damaged.data(), damaged.size(), back)) << d.what;
    }
}

// Fixes the report's exact text, with both the empty and the filled form of each list. Ids come
// out in ascending order because the map is sorted by key.
TEST(RegisterRequests, SnapshotReport) {
    struct Case { Configuration configuration; uint8_t busy; std::map<uint16_t, uint32_t> running; const char* report; };
    const Case cases[] = {
        {Configuration::Multimedia, 0, {}, "configuration: multimedia\nbusy ports: none\nregistered: none\n"},
        {Configuration::Octavo, kPlaybackPortsBusy | kRecordPortsBusy, {{4, 1}, {255, 3}},
         "configuration: Octavo\nbusy ports: playback recording\nregistered: 4 x1 255 x3\n"},
        {Configuration::Multimedia, kRecordPortsBusy, {{1, 1}},
         "configuration: multimedia\nbusy ports: recording\nregistered: 1 x1\n"},
    };
    for (const Case& c : cases) {
        RegisterSnapshot snapshot;
        snapshot.configuration = c.configuration;
        snapshot.busyPorts = c.busy;
        snapshot.running = c.running;
        EXPECT_EQ(FormatRegisterSnapshot(snapshot), c.report);
    }
}

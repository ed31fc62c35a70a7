// Which programs the card lets run together, by configuration and busy ports.
#include <gtest/gtest.h>

#include <vector>

#include "ProgramRegister.h"

using namespace card;

namespace {

// One call on the register and the answer it must give. The steps of a scenario share a register,
// so each answer depends on the calls before it.
struct Step {
    bool reg;  // register, else unregister
    uint32_t id;
    uint16_t answer;
};

// The configuration and busy ports are set once, before the first step; the name goes into failure
// messages.
struct Scenario {
    const char* name;
    Configuration configuration;
    uint8_t busyPorts;
    std::vector<Step> steps;
};

// One-letter names keep a step readable as a table row: {R, kCaldery, kBankManager} registers
// Caldery and expects a refusal carrying the bank manager's id.
constexpr bool R = true;
constexpr bool U = false;

} // namespace

// Where a refusal is followed by an unregister and a second try, the row shows that the rule
// depends on what is registered now. In the last row 0x10001 shares its low 16 bits with id 1, so
// the final unregister succeeds only if the wide one took nothing away.
TEST(ProgramRegister, Scenarios) {
    const Scenario scenarios[] = {
        {"bank manager then Caldery", Configuration::Multimedia, 0,
         {{R, kBankManager, kRegistered}, {R, kCaldery, kBankManager}, {U, kBankManager, kRegistered},
          {R, kCaldery, kRegistered}}},
        {"Caldery then bank manager", Configuration::Multimedia, 0,
         {{R, kCaldery, kRegistered}, {R, kBankManager, kCaldery}, {U, kCaldery, kRegistered},
          {R, kBankManager, kRegistered}}},
        {"Caldery twice", Configuration::Multimedia, 0,
         {{R, kCaldery, kRegistered}, {R, kCaldery, kRunningTwice}, {U, kCaldery, kRegistered},
          {U, kCaldery, kNotRegistered}}},
        {"Octavo twice in its configuration", Configuration::Octavo, 0,
         {{R, kOctavo, kRegistered}, {R, kOctavo, kRunningTwice}, {U, kOctavo, kRegistered},
          {R, kOctavo, kRegistered}}},
        {"Octavo in the multimedia configuration", Configuration::Multimedia, 0,
         {{R, kOctavo, kConfigurationConflict | kOctavo}, {U, kOctavo, kNotRegistered}}},
        {"effects console in the Octavo configuration", Configuration::Octavo, 0,
         {{R, kEffectsConsole, kConfigurationConflict | kEffectsConsole}}},
        {"effects console and bank manager together", Configuration::Multimedia, 0,
         {{R, kEffectsConsole, kRegistered}, {R, kBankManager, kRegistered}, {R, kEffectsConsole, kRegistered},
          {U, kEffectsConsole, kRegistered}, {U, kEffectsConsole, kRegistered},
          {U, kEffectsConsole, kNotRegistered}}},
        {"other programs run any number of times", Configuration::Octavo, 0,
         {{R, 16, kRegistered}, {R, 16, kRegistered}, {R, 32, kRegistered}, {R, 255, kRegistered},
          {R, 7, kRegistered}}},
        {"free ports", Configuration::Multimedia, 0,
         {{R, kWavePlayback, kRegistered}, {U, kWavePlayback, kRegistered}, {R, kWaveRecord, kRegistered},
          {U, kWaveRecord, kRegistered}}},
        {"playback busy", Configuration::Multimedia, kPlaybackPortsBusy,
         {{R, kWavePlayback, kPortsBusy}, {R, kWaveRecord, kRegistered}}},
        {"recording busy", Configuration::Octavo, kRecordPortsBusy,
         {{R, kWavePlayback, kRegistered}, {R, kWaveRecord, kPortsBusy}}},
        {"both busy", Configuration::Multimedia, kPlaybackPortsBusy | kRecordPortsBusy,
         {{R, kWavePlayback, kPortsBusy}, {R, kWaveRecord, kPortsBusy}}},
        {"identifiers beyond 16 bits", Configuration::Multimedia, 0,
         {{R, 0x10001, kBadIdentifier}, {U, 0x10001, kBadIdentifier}, {R, 1, kRegistered}, {U, 0x10001, kBadIdentifier},
          {U, 1, kRegistered}}},
    };
    for (const Scenario& s : scenarios) {
        // A fresh register for each row, so counts left by one scenario cannot reach the next.
        ProgramRegister reg;
        reg.SetConfiguration(s.configuration);
        reg.SetBusyPorts(s.busyPorts);
        size_t index = 0;
        for (const Step& step : s.steps) {
            const uint16_t answer = step.reg ? reg.Register(step.id) : reg.Unregister(step.id);
            // The step index is needed because a row can repeat the same call, as the effects
            // console's unregisters do.
            EXPECT_EQ(answer, step.answer) << s.name << ", step " << index;
            ++index;
        }
    }
}

TEST(ProgramRegister, RefusedIdsAreNotRecorded) {
    ProgramRegister reg;
    EXPECT_EQ(reg.Register(kBankManager), kRegistered);
    EXPECT_EQ(reg.Register(kCaldery), kBankManager);
    EXPECT_EQ(reg.Count(kCaldery), 0u);
    // Had the refused Caldery been recorded, this would answer kCaldery. The bank manager has no
    // rule against a second copy of itself.
    EXPECT_EQ(reg.Register(kBankManager), kRegistered);
    EXPECT_EQ(reg.Count(kBankManager), 2u);
    // Cut to 16 bits, 0x10001 would be id 1, which holds two registrations here.
    EXPECT_EQ(reg.Count(0x10001), 0u);
}

// A switch of configuration does not evict anyone: the console registered under multimedia stays
// and can be unregistered, while a new registration of it is refused with 0x400 | 8 = 0x408.
TEST(ProgramRegister, ConfigurationChangeAppliesToLaterRegistrations) {
    ProgramRegister reg;
    EXPECT_EQ(reg.Register(kEffectsConsole), kRegistered);
    reg.SetConfiguration(Configuration::Octavo);
    EXPECT_EQ(reg.GetConfiguration(), Configuration::Octavo);
    EXPECT_EQ(reg.Register(kEffectsConsole), kConfigurationConflict | kEffectsConsole);
    EXPECT_EQ(reg.Unregister(kEffectsConsole), kRegistered);
    EXPECT_EQ(reg.Register(kOctavo), kRegistered);
}

TEST(ProgramRegister, BusyPortsKeepOnlyKnownBits) {
    ProgramRegister reg;
    reg.SetBusyPorts(0xFF);
    // 0xFF & 3 leaves 3, the two known port bits.
    EXPECT_EQ(reg.BusyPorts(), kPlaybackPortsBusy | kRecordPortsBusy);
    reg.SetBusyPorts(0);
    EXPECT_EQ(reg.Register(kWavePlayback), kRegistered);
}

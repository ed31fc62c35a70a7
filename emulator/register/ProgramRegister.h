// The virtual card's register of running programs: which of the suite's programs may run
// together, in which card configuration, and whether the card's wave ports are free.
#pragma once

#include <cstdint>
#include <map>

namespace card {

// The card's two configurations.
enum class Configuration : uint8_t { Multimedia = 0, Octavo = 1 };

// Program identifiers the rules name.
constexpr uint32_t kBankManager = 1;
constexpr uint32_t kCaldery = 2;
constexpr uint32_t kOctavo = 4;
constexpr uint32_t kEffectsConsole = 8;
constexpr uint32_t kWavePlayback = 18;
constexpr uint32_t kWaveRecord = 20;

// Answers to register and unregister.
constexpr uint16_t kRegistered = 0xFFFF;          // may run; unregister: done
constexpr uint16_t kRunningTwice = 0x800;         // a second Caldery or Octavo (may be ignored)
constexpr uint16_t kConfigurationConflict = 0x400;  // ORed with the refused id (cannot be ignored)
constexpr uint16_t kPortsBusy = 0x200;            // the wave ports asked for are in use
constexpr uint16_t kNotRegistered = 0x100;        // unregister of an id that is not registered
constexpr uint16_t kBadIdentifier = 0x0;          // not a 16-bit identifier
// A refusal because of another running program is that program's id (1 or 2).

// Busy wave ports, as a bit set.
constexpr uint8_t kPlaybackPortsBusy = 1;
constexpr uint8_t kRecordPortsBusy = 2;

class ProgramRegister {
public:
    // Registers `id` unless a rule refuses it; a refused id is not recorded.
    uint16_t Register(uint32_t id);
    // Removes one registration of `id`.
    uint16_t Unregister(uint32_t id);

    void SetConfiguration(Configuration configuration) { configuration_ = configuration; }
    Configuration GetConfiguration() const { return configuration_; }
    // kPlaybackPortsBusy | kRecordPortsBusy; other bits are dropped.
    void SetBusyPorts(uint8_t ports) { busyPorts_ = ports & (kPlaybackPortsBusy | kRecordPortsBusy); }
    uint8_t BusyPorts() const { return busyPorts_; }
    // How many registrations `id` holds.
    uint32_t Count(uint32_t id) const;
    // Every registered id with its registrations.
    const std::map<uint16_t, uint32_t>& Running() const { return running_; }

private:
    uint16_t Refusal(uint32_t id) const;

    std::map<uint16_t, uint32_t> running_;
    Configuration configuration_ = Configuration::Multimedia;
    uint8_t busyPorts_ = 0;
};

} // namespace card

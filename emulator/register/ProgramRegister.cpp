/*
 * Decides whether a program id may run beside those already registered, and counts the
 * registrations each id holds. Register asks Refusal first and touches the map only when no rule
 * objects, while Unregister takes one count back. The configuration and busy ports are consulted
 * at registration alone, so changing them leaves existing counts as they are.
 */
#include "ProgramRegister.h"

namespace card {

uint32_t ProgramRegister::Count(uint32_t id) const {
    // The width check comes before the cast, else 0x10001 would be looked up as id 1.
    const auto found = id <= 0xFFFF ? running_.find(static_cast<uint16_t>(id)) : running_.end();
    return found == running_.end() ? 0 : found->second;
}

// 0 when `id` may run. Configuration conflicts come first since they cannot be ignored.
uint16_t ProgramRegister::Refusal(uint32_t id) const {
    switch (id) {
    case kWavePlayback:
        return (busyPorts_ & kPlaybackPortsBusy) ? kPortsBusy : 0;
    case kWaveRecord:
        return (busyPorts_ & kRecordPortsBusy) ? kPortsBusy : 0;
    case kOctavo:
        if (configuration_ == Configuration::Multimedia)
            return kConfigurationConflict | kOctavo;
        return Count(kOctavo) ? kRunningTwice : 0;
    case kEffectsConsole:
        return configuration_ == Configuration::Octavo ? (kConfigurationConflict | kEffectsConsole) : 0;
    case kCaldery:
        if (Count(kCaldery))
            return kRunningTwice;
        return Count(kBankManager) ? kBankManager : 0;
    case kBankManager:
        return Count(kCaldery) ? kCaldery : 0;
    default:
        return 0;
    }
}

uint16_t ProgramRegister::Register(uint32_t id) {
    if (id > 0xFFFF)
        return kBadIdentifier;
    const uint16_t refusal = Refusal(id);
    if (refusal)
        return refusal;
    ++running_[static_cast<uint16_t>(id)];
    return kRegistered;
}

uint16_t ProgramRegister::Unregister(uint32_t id) {
    if (id > 0xFFFF)
        return kBadIdentifier;
    const auto found = running_.find(static_cast<uint16_t>(id));
    if (found == running_.end())
        return kNotRegistered;
    // Erasing at zero keeps Running() to ids that still hold a registration, and makes a further
    // Unregister answer kNotRegistered.
    if (--found->second == 0)
        running_.erase(found);
    return kRegistered;
}

} // namespace card

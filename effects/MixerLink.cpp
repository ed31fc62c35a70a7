/*
 * Finds the configured mixer and reads and writes three of its volume controls. Open fills the
 * device, the control records and the linked flag; the reads and writes test that flag first, so a
 * half-made link never reaches a null mixer. Levels travel as one value or as a left and right
 * pair, and each write is bracketed by the busy flag.
 */
#include "MixerLink.h"

#include "Texts.h"
#include "core/Volumes.h"

namespace ravelo {

namespace {

SMixerControl ReadControl(const SSetting& id, const SSetting& mono) {
    SMixerControl control;
    control.id = ReadNumber(RegistryReader(), id);
    control.mono = ReadYes(RegistryReader(), mono);
    return control;
}

} // namespace

bool CMixerLink::Open(HWND notify) {
    *this = CMixerLink();
    const std::string subName = ReadSetting(setting::kMixerSubName);
    for (const devices::Device& device : devices::ListDevices(devices::DeviceKind::Mixer)) {
        if (device.name.find(subName) == std::string::npos)
            continue;
        mixer_ = devices::CMixer::Open(device, reinterpret_cast<uintptr_t>(notify));
        // The first name match decides: if it did not open, mixer_ stays null and no later match
        // is tried.
        break;
    }
    controls_[0] = ReadControl(setting::kMasterVolumeId, setting::kMasterMono);
    controls_[1] = ReadControl(setting::kLineVolumeId, setting::kLineMono);
    controls_[2] = ReadControl(setting::kMidiVolumeId, setting::kMidiMono);
    linked_ = mixer_ != nullptr;
    // A control the mixer does not have counts as one not configured.
    for (const SMixerControl& control : controls_)
        linked_ = linked_ && control.id >= 0 && mixer_->HasControl(static_cast<uint32_t>(control.id));
    return linked_;
}

bool CMixerLink::Which(uint32_t id, EMixerControl& which) const {
    // Ids below zero are skipped before the cast, because -1 would become 4294967295 and could
    // match a notification. `which` is untouched when nothing matches.
    for (int i = 0; i < 3; ++i)
        if (controls_[i].id >= 0 && static_cast<uint32_t>(controls_[i].id) == id) {
            which = static_cast<EMixerControl>(i);
            return true;
        }
    return false;
}

void CMixerLink::Write(EMixerControl which, uint32_t level) {
    const SMixerControl& control = Control(which);
    if (!linked_)
        return;
    const uint32_t values[2] = {level, level};
    // Busy() answers true to whatever runs inside SetValue, such as a change notification sent
    // back at once.
    busy_ = true;
    mixer_->SetValue(static_cast<uint32_t>(control.id), control.mono ? 1 : 2, values);
    busy_ = false;
}

void CMixerLink::WriteStereo(EMixerControl which, uint32_t left, uint32_t right) {
    if (!linked_)
        return;
    const uint32_t values[2] = {left, right};
    busy_ = true;
    mixer_->SetValue(static_cast<uint32_t>(Control(which).id), 2, values);
    busy_ = false;
}

bool CMixerLink::Read(EMixerControl which, uint32_t& level) const {
    const SMixerControl& control = Control(which);
    uint32_t values[2] = {};
    if (!linked_ || !mixer_->GetValue(static_cast<uint32_t>(control.id), control.mono ? 1 : 2, values))
        return false;
    // A stereo pair of 40000 and 20000 is given as 30000; a mono control passes its left value
    // through.
    level = CombinedLevel(values[0], values[1], control.mono);
    return true;
}

bool CMixerLink::ReadStereo(EMixerControl which, uint32_t& left, uint32_t& right) const {
    uint32_t values[2] = {};
    if (!linked_ || !mixer_->GetValue(static_cast<uint32_t>(Control(which).id), 2, values))
        return false;
    left = values[0];
    right = values[1];
    return true;
}

} // namespace ravelo

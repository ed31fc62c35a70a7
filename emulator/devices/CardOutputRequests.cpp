#include "CardOutputRequests.h"

#include "cardmodel/CardFrame.h"

namespace card {

using common::ByteReader;

void EncodeMixerState(const std::vector<MixerControl>& controls, std::vector<uint8_t>& out) {
    common::PutU32(out, static_cast<uint32_t>(controls.size()));
    for (const MixerControl& c : controls) {
        for (uint32_t value : {c.id, c.left, c.right, c.changes, static_cast<uint32_t>(c.name.size())})
            common::PutU32(out, value);
        common::PutBytes(out, reinterpret_cast<const uint8_t*>(c.name.data()), c.name.size());
    }
}

bool DecodeMixerState(ByteReader& in, std::vector<MixerControl>& controls) {
    uint32_t n = 0;
    controls.clear();
    if (!in.U32(n) || n > in.Remaining() / 20)
        return false;
    for (uint32_t i = 0; i < n; ++i) {
        MixerControl c;
        uint32_t length = 0;
        const uint8_t* name = nullptr;
        if (!in.U32(c.id) || !in.U32(c.left) || !in.U32(c.right) || !in.U32(c.changes) || !in.U32(length) ||
            !in.Bytes(length, name))
            return false;
        c.name.assign(reinterpret_cast<const char*>(name), length);
        controls.push_back(c);
    }
    return in.AtEnd();
}

void InstallCardOutputs(CardMixer& mixer,
                        const std::function<void(uint32_t code, bool journaled, DeviceHandler handler)>& install) {
    CardMixer* m = &mixer;
    install(kMixerState, false, [m](uint32_t, ByteReader& in, std::vector<uint8_t>& out) {
        if (!in.AtEnd())
            return cardmodel::kErrorInvalidParameter;
        EncodeMixerState(m->Controls(), out);
        return 0u;
    });
    install(kMixerSet, true, [m](uint32_t, ByteReader& in, std::vector<uint8_t>&) {
        uint32_t id = 0, channels = 0, left = 0, right = 0;
        if (!in.U32(id) || !in.U32(channels) || !in.U32(left) || !in.U32(right) || !in.AtEnd())
            return cardmodel::kErrorInvalidParameter;
        return m->Set(id, channels, left, right);
    });
}

} // namespace card

/*
 * Turns request bodies into calls on the mixer, wave outputs and game port, and their results into
 * reply bodies. InstallCardOutputs registers one handler for each request code; a handler reads
 * its whole body, refuses a short or overlong one, and only then acts. The encoders and decoders
 * for mixer and game port state mirror each other field by field, so a change to one side must be
 * made to the other.
 */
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
    // Each control takes at least 20 bytes, five u32 before its name, so a count the body cannot
    // hold is refused before the loop. With 40 bytes left, n may be at most 2.
    if (!in.U32(n) || n > in.Remaining() / 20)
        return false;
    for (uint32_t i = 0; i < n; ++i) {
        MixerControl c;
        uint32_t length = 0;
        const uint8_t* name = nullptr;
        // The reads stop at the first failure, and length must be read before Bytes uses it. After
        // a failure, controls keeps those decoded so far.
        if (!in.U32(c.id) || !in.U32(c.left) || !in.U32(c.right) || !in.U32(c.changes) || !in.U32(length) ||
            !in.Bytes(length, name))
            return false;
        c.name.assign(reinterpret_cast<const char*>(name), length);
        controls.push_back(c);
    }
    return in.AtEnd();
}

void EncodeGamePort(const GamePortState& state, std::vector<uint8_t>& out) {
    for (uint32_t value : {state.present ? 1u : 0u, state.x, state.y, state.buttons})
        common::PutU32(out, value);
}

bool DecodeGamePort(ByteReader& in, GamePortState& state) {
    uint32_t present = 0;
    // A false return may leave some of state's fields already overwritten, so the caller should
    // drop it.
    if (!in.U32(present) || !in.U32(state.x) || !in.U32(state.y) || !in.U32(state.buttons) || present > 1)
        return false;
    state.present = present == 1;
    return in.AtEnd();
}

void InstallCardOutputs(const CardOutputs& outputs,
                        const std::function<void(uint32_t code, bool journaled, cardmodel::ConnectionHandler handler)>& install) {
    // The handlers keep these pointers and a copy of gains. The four devices must therefore
    // outlive the handlers, while the CardOutputs value itself need not.
    CardMixer* m = &outputs.mixer;
    CardWaveOutputs* waves = &outputs.waves;
    CardGamePort* port = &outputs.gamePort;
    CardDevices* devices = &outputs.devices;
    const auto gains = outputs.gains;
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
    install(kWavePlay, false, [waves, devices, gains](uint32_t connection, ByteReader& in, std::vector<uint8_t>&) {
        uint32_t id = 0, channels = 0, n = 0;
        // Both limits on n are checked before the vector is sized from it. Dividing the bytes left
        // by 2 avoids the overflow that multiplying n could bring.
        if (!in.U32(id) || !in.U32(channels) || !in.U32(n) || n > kMaxWaveSamples || n > in.Remaining() / 2)
            return cardmodel::kErrorInvalidParameter;
        std::vector<int16_t> samples(n);
        for (int16_t& sample : samples) {
            uint16_t value = 0;
            // The result needs no check, because the test above made sure that n samples are
            // there.
            in.U16(value);
            sample = static_cast<int16_t>(value);
        }
        if (!in.AtEnd())
            return cardmodel::kErrorInvalidParameter;
        // An output the card does not have ends here too, since Open refuses it and nobody can
        // hold it.
        if (!devices->IsHeldBy(devices::DeviceKind::WaveOut, id, connection))
            return kErrorInvalidHandle;
        // The gains are asked for on each request, so a later change of level does not touch
        // samples already kept.
        return waves->Play(id, channels, samples, gains(id));
    });
    install(kWaveRecording, false, [waves](uint32_t, ByteReader& in, std::vector<uint8_t>& out) {
        uint32_t id = 0, first = 0;
        if (!in.U32(id) || !in.U32(first) || !in.AtEnd() || id >= kWaveOutputs)
            return cardmodel::kErrorInvalidParameter;
        size_t total = 0;
        // A full answer is 0x2000 frames of four 2-byte samples, 65536 bytes after the two counts.
        // A reader goes on from first plus the frames it got, until it reaches total.
        const std::vector<int16_t> samples = waves->Recording(id, first, kMaxRecordingFrames, total);
        common::PutU32(out, static_cast<uint32_t>(total));
        common::PutU32(out, static_cast<uint32_t>(samples.size() / kSpeakers));
        for (int16_t sample : samples)
            common::PutU16(out, static_cast<uint16_t>(sample));
        return 0u;
    });
    install(kWaveClear, false, [waves](uint32_t, ByteReader& in, std::vector<uint8_t>&) {
        uint32_t id = 0;
        if (!in.U32(id) || !in.AtEnd() || (id >= kWaveOutputs && id != kAllWaveOutputs))
            return cardmodel::kErrorInvalidParameter;
        if (id == kAllWaveOutputs)
            waves->ClearAll();
        else
            waves->Clear(id);
        return 0u;
    });
    install(kGamePortState, false, [port](uint32_t, ByteReader& in, std::vector<uint8_t>& out) {
        if (!in.AtEnd())
            return cardmodel::kErrorInvalidParameter;
        EncodeGamePort(port->State(), out);
        return 0u;
    });
    install(kGamePortSet, false, [port](uint32_t, ByteReader& in, std::vector<uint8_t>&) {
        GamePortState state;
        // Decoding checks the body's form and the present flag; Set checks the axis and button
        // ranges.
        if (!DecodeGamePort(in, state))
            return cardmodel::kErrorInvalidParameter;
        return port->Set(state);
    });
}

} // namespace card

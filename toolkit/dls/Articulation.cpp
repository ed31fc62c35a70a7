/*
 * Turns the connection lists of a DLS instrument and its regions into plain articulation values.
 * RegionArticulation picks the list that applies to a region and hands it to ApplyConnections,
 * which asks Target for the field behind each connection and stores the scale there. Connections
 * without a field are skipped, and fields without a connection keep their defaults.
 * CentreRegionPan edits a region's list beforehand, so it has to run before the region's values
 * are read.
 */
#include "dls/Articulation.h"

#include <algorithm>

namespace toolkit::dls {

namespace {

// Connection sources, controls and destinations of DLS level 1.
constexpr std::uint16_t kSrcNone = 0x0000;
constexpr std::uint16_t kSrcLfo = 0x0001;
constexpr std::uint16_t kSrcVelocity = 0x0002;
constexpr std::uint16_t kSrcKeyNumber = 0x0003;
constexpr std::uint16_t kSrcEg2 = 0x0005;
// Controllers are numbered from 0x80: 0x8A is MIDI controller 10, and 0x81 below is controller 1.
constexpr std::uint16_t kSrcController10 = 0x008A;
constexpr std::uint16_t kCtrlModWheel = 0x0081;
constexpr std::uint16_t kDstAttenuation = 0x0001;
constexpr std::uint16_t kDstPitch = 0x0003;
constexpr std::uint16_t kDstPan = 0x0004;
constexpr std::uint16_t kDstLfoFrequency = 0x0104;
constexpr std::uint16_t kDstLfoDelay = 0x0105;
constexpr std::uint16_t kDstEg1Attack = 0x0206;
constexpr std::uint16_t kDstEg1Decay = 0x0207;
constexpr std::uint16_t kDstEg1Release = 0x0209;
constexpr std::uint16_t kDstEg1Sustain = 0x020A;
constexpr std::uint16_t kDstEg2Attack = 0x030A;
constexpr std::uint16_t kDstEg2Decay = 0x030B;
constexpr std::uint16_t kDstEg2Release = 0x030D;
constexpr std::uint16_t kDstEg2Sustain = 0x030E;

// The value a connection sets, or null for one the extraction ignores.
std::int32_t* Target(const Connection& c, Articulation& a) {
    // The result points into `a`, so the caller can write through it and also tell by its address
    // which field was chosen.
    const std::uint16_t src = c.source, ctrl = c.control;
    switch (c.destination) {
    case kDstLfoFrequency: return src == kSrcNone && ctrl == 0 ? &a.lfoFrequency : nullptr;
    case kDstLfoDelay: return src == kSrcNone && ctrl == 0 ? &a.lfoDelay : nullptr;
    // The LFO reaches attenuation and pitch in two ways, as a fixed depth without a control and as
    // a depth scaled by the modulation wheel. Other controls are ignored.
    case kDstAttenuation:
        if (src == kSrcLfo)
            return ctrl == 0 ? &a.tremoloDepth : ctrl == kCtrlModWheel ? &a.tremoloByWheel : nullptr;
        return src == kSrcVelocity && ctrl == 0 ? &a.velocityToAttenuation : nullptr;
    case kDstPitch:
        if (src == kSrcLfo)
            return ctrl == 0 ? &a.vibratoDepth : ctrl == kCtrlModWheel ? &a.vibratoByWheel : nullptr;
        return src == kSrcEg2 && ctrl == 0 ? &a.eg2ToPitch : nullptr;
    case kDstPan:
        if (ctrl != 0)
            return nullptr;
        return src == kSrcNone ? &a.pan : src == kSrcController10 ? &a.panByController : nullptr;
    case kDstEg1Attack:
    case kDstEg2Attack: {
        Articulation::Envelope& eg = c.destination == kDstEg1Attack ? a.eg1 : a.eg2;
        if (ctrl != 0)
            return nullptr;
        return src == kSrcNone ? &eg.attack : src == kSrcVelocity ? &eg.velocityToAttack : nullptr;
    }
    case kDstEg1Decay:
    case kDstEg2Decay: {
        Articulation::Envelope& eg = c.destination == kDstEg1Decay ? a.eg1 : a.eg2;
        if (ctrl != 0)
            return nullptr;
        return src == kSrcNone ? &eg.decay : src == kSrcKeyNumber ? &eg.keyToDecay : nullptr;
    }
    case kDstEg1Release: return src == kSrcNone && ctrl == 0 ? &a.eg1.release : nullptr;
    case kDstEg2Release: return src == kSrcNone && ctrl == 0 ? &a.eg2.release : nullptr;
    case kDstEg1Sustain: return src == kSrcNone && ctrl == 0 ? &a.eg1.sustain : nullptr;
    case kDstEg2Sustain: return src == kSrcNone && ctrl == 0 ? &a.eg2.sustain : nullptr;
    default: return nullptr;
    }
}

} // namespace

// Later connections win: two for the same field with scales 10 and 20 leave 20.
void ApplyConnections(const std::vector<Connection>& connections, Articulation& articulation) {
    for (const Connection& c : connections) {
        std::int32_t* value = Target(c, articulation);
        if (value == nullptr)
            continue;
        *value = c.scale;
        // Records that a fixed pan was given, even one of 0. A pan by controller 10 doesn't set
        // it.
        if (value == &articulation.pan)
            articulation.hasPan = true;
    }
}

// The lists are not merged: a region with its own articulation, even an empty list, takes nothing
// from the instrument. The reference points into the arguments, so they must outlive it.
const std::vector<Connection>& RegionConnections(const Instrument& instrument, const Region& region) {
    return region.hasArticulation ? region.connections : instrument.connections;
}

Articulation RegionArticulation(const Instrument& instrument, const Region& region) {
    Articulation articulation;
    ApplyConnections(RegionConnections(instrument, region), articulation);
    return articulation;
}

void CentreRegionPan(const Instrument& instrument, Region& region) {
    // A copy, because the list may be the instrument's, which other regions use too.
    std::vector<Connection> connections = RegionConnections(instrument, region);
    connections.erase(std::remove_if(connections.begin(), connections.end(),
                                     [](const Connection& c) {
                                         // Removes just the fixed pan; the connection from
                                         // controller 10 stays.
                                         return c.destination == kDstPan && c.source == kSrcNone && c.control == 0;
                                     }),
                      connections.end());
    region.connections = std::move(connections);
    // Needed even if the list is now empty, or RegionConnections would go back to the instrument's
    // list and its pan.
    region.hasArticulation = true;
}

} // namespace toolkit::dls

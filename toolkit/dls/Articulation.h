// The articulation values the extraction keeps from DLS connection blocks: each is the
// scale of one (destination, source, control) connection; all other connections are
// ignored.
#pragma once

#include <cstdint>
#include <vector>

#include "dls/Conversions.h"
#include "dls/DlsCollection.h"

namespace toolkit::dls {

constexpr std::int32_t kMinus96Db = -62914560;

struct Articulation {
    std::int32_t lfoFrequency = -55791972;  // absolute pitch cents, 5 Hz
    std::int32_t lfoDelay = kNoTime;
    std::int32_t tremoloDepth = 0;
    std::int32_t tremoloByWheel = 0;
    std::int32_t velocityToAttenuation = kMinus96Db;
    std::int32_t vibratoDepth = 0;
    std::int32_t vibratoByWheel = 0;
    std::int32_t eg2ToPitch = 0;
    std::int32_t pan = 0;
    bool hasPan = false;
    std::int32_t panByController = kMinus96Db;
    struct Envelope {
        std::int32_t attack = kNoTime;
        std::int32_t velocityToAttack = 0;
        std::int32_t decay = kNoTime;
        std::int32_t keyToDecay = 0;
        std::int32_t release = kNoTime;
        std::int32_t sustain = 65536000;  // 100 % in 0.1 % × 65536
    };
    Envelope eg1, eg2;

    bool HasTremolo() const { return tremoloDepth != 0 || tremoloByWheel != 0; }
    bool HasVibrato() const { return vibratoDepth != 0 || vibratoByWheel != 0; }
};

// Applies the connections, in order, over the values already there.
void ApplyConnections(const std::vector<Connection>& connections, Articulation& articulation);

// The values for one region: the defaults, then the region's own articulation when it
// has one, else the instrument's (a region articulation replaces the instrument's).
Articulation RegionArticulation(const Instrument& instrument, const Region& region);

// The connections that apply to `region`: its own when it has an articulation, else the
// instrument's.
const std::vector<Connection>& RegionConnections(const Instrument& instrument, const Region& region);

// Gives `region` an articulation of its own, the one that applied, with its pan centred.
void CentreRegionPan(const Instrument& instrument, Region& region);

} // namespace toolkit::dls

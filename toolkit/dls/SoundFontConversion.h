// A SoundFont 2 collection turned into the intermediate the DLS extraction works on: one
// instrument per preset (bank 128 presets become drum sets, other banks keep their bank
// select MSB and program), one region per pair of preset zone and instrument zone whose
// key and velocity ranges meet, one wave per sample header, and the region's
// articulation as the DLS connections the extraction keeps. The SoundFont's rules apply:
// a global zone gives the defaults of the zones after it, preset generators add to the
// instrument's, key and velocity ranges intersect. Which generators are carried over and
// which are dropped is listed in toolkit/README.md.
#pragma once

#include <vector>

#include "dls/DlsCollection.h"
#include "format/Message.h"
#include "dls/SoundFont.h"

namespace toolkit::sf2 {

// Fills `collection` (instruments, waves in sample order, one cue per wave) and
// `instruments` (the regions and articulation of each, indexed by the record's
// listOffset). ROM samples, and the regions that play them, are left out with a message
// to `messages`; presets outside programs 0-127 and banks 0-128 likewise.
void ConvertSoundFont(const SoundFont& font, dls::Collection& collection, std::vector<dls::Instrument>& instruments,
                      const MessageSink& messages);

} // namespace toolkit::sf2

// Putins: compiles one instrument of the list into the current parameter page. The
// instrument's "MINS" section is copied with dropped splits left out (and, with table
// sharing, its tables handed to the page's stores), every pointer rebased to the page
// with a kind-0 relocation, and every sample address field set from the wave map with a
// kind-3 or kind-4 relocation when sample compilation is on.
#pragma once

#include <cstdint>
#include <map>
#include <string>
#include <unordered_map>
#include <vector>

#include "compiler/CompileOutput.h"
#include "compiler/ParameterImage.h"
#include "compiler/TableSharing.h"
#include "compiler/VoiceLayout.h"
#include "format/Bank94k.h"
#include "format/ByteStream.h"
#include "format/Instrument94i.h"
#include "format/MapIni.h"

namespace toolkit {

constexpr std::uint32_t kInstrumentWaves = 100;  // wave numbers 0-99, two waves each

struct PackedInstrument {
    std::uint32_t address = 0;  // word address of the block in its page
    std::uint32_t page = 0;
    bool pageChanged = false;   // the page was closed to make room
};

class InstrumentPacker {
public:
    // `sharing` is null when table sharing is off. `index` and `map` must outlive it.
    InstrumentPacker(ByteSource& bank, const std::vector<InstrumentIndexEntry>& index,
                     const std::vector<MapEntry>& map, ParameterImage& image, TableSharing* sharing, bool samples,
                     const CompileOutput& output);

    // Compiles the instrument named `name` in the list; false after an error.
    bool Pack(const std::string& name, PackedInstrument& packed);

    // Ends the current page: its shared tables ("Error in param optim"), zero padding,
    // then the next page with emptied stores.
    bool ClosePage();

    // True when `words` more words (and the page's shared tables) would not fit.
    bool NoRoomFor(std::uint32_t words) const;

private:
    struct WaveAddress {
        std::uint32_t address = 0;  // where sample 0 would lie: mapped start - first sample used
        std::uint32_t start = 0;    // the mapped start
        std::uint32_t end = 0;      // the mapped end (its last word)
        std::uint32_t page = 0;
        std::uint32_t bankCode = 0;
    };

    bool Fail(const std::string& text) const;
    bool ResolveWaves(const std::string& name, const std::vector<WaveReference>& references);
    bool Emit(const std::string& name, const std::vector<std::uint16_t>& words, const MinsLayout& layout);

    ByteSource& bank_;
    std::unordered_map<std::string, const InstrumentIndexEntry*> instruments_;  // by index name
    std::map<std::pair<std::string, bool>, const MapEntry*> waves_;             // by file name and 8 bits
    ParameterImage& image_;
    TableSharing* sharing_;
    bool samples_;
    const CompileOutput& output_;
    std::vector<std::vector<WaveAddress>> numbered_;  // the instrument's waves, by wave number
};

} // namespace toolkit

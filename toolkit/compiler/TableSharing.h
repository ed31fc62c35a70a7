// Table sharing within a parameter page. With the optimise switch on, the tables that
// voice pointers address (LFO entries, envelopes, the 12-word split-pointer tables and
// the keyboard tables) are not written inline: each goes to its page-wide store, where an
// identical table (for keyboard tables, one containing it) is stored once. When the page
// closes the stores are appended to it and every pointer is patched. The stores live in
// working files, emptied for every page.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "compiler/CompileOutput.h"
#include "compiler/ParameterImage.h"
#include "compiler/WorkFile.h"

namespace toolkit {

constexpr std::size_t kLfoEntryWords = 2;
constexpr std::size_t kRoutingTableWords = 12;
constexpr std::uint16_t kRemovedKeyboardTable = 0x8080;  // first word of a keyboard table taken over by a longer one

class TableSharing {
public:
    TableSharing(std::string directory, const CompileOutput& output);

    // InitOptimFiles: creates every store empty ("Too many files open").
    bool Reset();
    void Close();

    // One use of a table by the pointer word at absolute word index `pointer`.
    bool ShareLfo(std::uint64_t pointer, const std::vector<std::uint16_t>& entry);        // adlfo
    bool ShareEnvelope(std::uint64_t pointer, const std::vector<std::uint16_t>& table);   // adeg
    bool ShareRouting(std::uint64_t pointer, const std::vector<std::uint16_t>& table);    // adptrt
    bool ShareKeyboard(std::uint64_t pointer, const std::vector<std::uint16_t>& table);   // adkbd

    // Words of the tables the page holds so far (LFO, envelope, split-pointer and the
    // keyboard tables not taken over): what closing the page will append.
    std::uint64_t PendingWords() const {
        return (lfo_.tables.Size() + envelope_.tables.Size() + routing_.tables.Size()) / 2 + keyboardWords_;
    }

    // param_opt: appends the LFO, envelope, split-pointer and keyboard tables to the
    // current page, patching every pointer (update). The stores are left as they are.
    bool AppendToPage(ParameterImage& image);

private:
    struct Store {
        const char* name;  // "lfo", "eg", "tab", "kbd" in messages
        const char* readError;
        const char* writeError;
        WorkFile tables;
        WorkFile positions;
        WorkFile pointers;
    };

    bool Fail(const std::string& text);
    bool ShareFixed(Store& store, std::size_t size, std::uint64_t pointer, const std::vector<std::uint16_t>& table);
    bool AddUse(Store& store, std::uint64_t pointer, std::uint32_t position);
    bool ReadU16s(WorkFile& file, std::vector<std::uint16_t>& values);
    bool ReadU32s(WorkFile& file, std::vector<std::uint32_t>& values);
    bool AppendPart(ParameterImage& image, Store& store);
    bool AppendKeyboardPart(ParameterImage& image);
    bool Update(ParameterImage& image, const std::vector<std::uint32_t>& pointers,
                const std::vector<std::uint32_t>& positions, std::uint32_t partStart);

    std::string directory_;
    const CompileOutput& output_;
    Store lfo_{"lfo", "error 1 in merging lfo files", "error 2 in merging lfo files", {}, {}, {}};
    Store envelope_{"eg", "error 1 in merging eg files", "error 2 in merging eg files", {}, {}, {}};
    Store routing_{"tab", "error in merging tab files", "error 2 in merging tab files", {}, {}, {}};
    // Its positions ("poskbd.tmp") are 16-bit offsets inside the table named in "nkbd.tmp".
    Store keyboard_{"kbd", "error : cannot open kbd tmp file", "error : cannot open kbd tmp file", {}, {}, {}};
    WorkFile envelopeLengths_;
    WorkFile keyboardLengths_;
    WorkFile keyboardUses_;  // "nkbd.tmp": the table number of each use
    std::vector<bool> keyboardRemoved_;
    std::uint32_t keyboardWords_ = 0;
};

} // namespace toolkit

// Table sharing within a parameter page. With the optimise switch on, the tables that
// voice pointers address (LFO entries, envelopes, the 12-word split-pointer tables and
// the keyboard tables) are not written inline: each goes to its page-wide store, where an
// identical table (for keyboard tables, one containing it) is stored once. When the page
// closes the stores are appended to it and every pointer is patched. The stores are
// searched in memory and written through to working files, emptied for every page, which
// stay on disk for a look after the job.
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
        return lfo_.tables.values.size() + envelope_.tables.values.size() + routing_.tables.values.size() +
               keyboardWords_;
    }

    // param_opt: appends the LFO, envelope, split-pointer and keyboard tables to the
    // current page, patching every pointer (update). The stores are left as they are.
    bool AppendToPage(ParameterImage& image);

private:
    // A store's file and the values written to it.
    template <typename T>
    struct Stored {
        WorkFile file;
        std::vector<T> values;
        // Creates the file empty, and the values with it.
        bool Create(const std::string& path) {
            values.clear();
            return file.Create(path);
        }
    };
    struct Store {
        const char* name;  // "lfo", "eg", "tab" in messages
        const char* writeError;
        Stored<std::uint16_t> tables;
        Stored<std::uint32_t> positions;
        Stored<std::uint32_t> pointers;
    };

    bool Fail(const std::string& text);
    static bool Append(Stored<std::uint16_t>& stored, const std::vector<std::uint16_t>& words);
    static bool Append(Stored<std::uint16_t>& stored, std::uint16_t value);
    static bool Append(Stored<std::uint32_t>& stored, std::uint32_t value);
    static bool Patch(Stored<std::uint16_t>& stored, std::size_t index, std::uint16_t value);
    bool ShareFixed(Store& store, std::size_t size, std::uint64_t pointer, const std::vector<std::uint16_t>& table);
    bool AddUse(Store& store, std::uint64_t pointer, std::uint32_t position);
    bool AppendPart(ParameterImage& image, Store& store);
    bool AppendKeyboardPart(ParameterImage& image);
    bool Update(ParameterImage& image, const std::vector<std::uint32_t>& pointers,
                const std::vector<std::uint32_t>& positions, std::uint32_t partStart);

    std::string directory_;
    const CompileOutput& output_;
    Store lfo_{"lfo", "error 2 in merging lfo files", {}, {}, {}};
    Store envelope_{"eg", "error 2 in merging eg files", {}, {}, {}};
    Store routing_{"tab", "error 2 in merging tab files", {}, {}, {}};
    // The keyboard tables, each use's table number ("nkbd.tmp") and 16-bit offset inside
    // it ("poskbd.tmp"), and its pointer.
    Stored<std::uint16_t> keyboardTables_;
    Stored<std::uint16_t> keyboardUses_;
    Stored<std::uint16_t> keyboardPositions_;
    Stored<std::uint32_t> keyboardPointers_;
    Stored<std::uint16_t> envelopeLengths_;
    Stored<std::uint16_t> keyboardLengths_;
    std::vector<std::size_t> keyboardStarts_;  // of each keyboard table in the store
    std::vector<bool> keyboardRemoved_;
    std::uint32_t keyboardWords_ = 0;
};

} // namespace toolkit

/*
 * Stores the tables used by a page's instruments so that equal ones are kept once, and records for
 * each use the pointer word to set and the table's position in its store. LFO, envelope and
 * routing tables are shared when equal; a keyboard table is also shared when it lies inside
 * another. The searches run on the values in memory, which are written to work files alongside.
 * Reset starts the stores, the Share methods fill them, and AppendToPage then puts them at the end
 * of the page and sets the pointers, which is possible only once the place of each store is known.
 */
#include "compiler/TableSharing.h"

#include <algorithm>

#include "compiler/WorkFiles.h"

namespace toolkit {

namespace {

// Offset of `part` inside `whole`, or -1.
long FindRun(const std::vector<std::uint16_t>& whole, std::size_t begin, std::size_t length,
             const std::vector<std::uint16_t>& part) {
    const auto first = whole.begin() + static_cast<std::ptrdiff_t>(begin);
    const auto last = first + static_cast<std::ptrdiff_t>(length);
    const auto found = std::search(first, last, part.begin(), part.end());
    // The offset counts from `begin`, not from the start of `whole`: in 5 6 7 8 with begin 1 and
    // length 3, the run 7 8 is at 1.
    return found == last || part.size() > length ? -1 : static_cast<long>(found - first);
}

} // namespace

TableSharing::TableSharing(std::string directory, const CompileOutput& output)
    : directory_(std::move(directory)), output_(output) {}

bool TableSharing::Fail(const std::string& text) {
    output_.Error(text);
    return false;
}

bool TableSharing::Reset() {
    // These two run parallel to the keyboard lengths, one entry for each table stored, so all
    // three must start over together.
    keyboardStarts_.clear();
    keyboardRemoved_.clear();
    keyboardWords_ = 0;
    const bool created =
        lfo_.tables.Create(directory_ + kLfoTables) && lfo_.positions.Create(directory_ + kLfoUsePositions) &&
        lfo_.pointers.Create(directory_ + kLfoPointers) && envelope_.tables.Create(directory_ + kEnvelopeTables) &&
        envelope_.positions.Create(directory_ + kEnvelopeUsePositions) &&
        envelope_.pointers.Create(directory_ + kEnvelopePointers) &&
        routing_.tables.Create(directory_ + kRoutingTables) &&
        routing_.positions.Create(directory_ + kRoutingUsePositions) &&
        routing_.pointers.Create(directory_ + kRoutingPointers) &&
        keyboardTables_.Create(directory_ + kKeyboardTables) &&
        keyboardPositions_.Create(directory_ + kKeyboardUsePositions) &&
        keyboardPointers_.Create(directory_ + kKeyboardPointers) &&
        envelopeLengths_.Create(directory_ + kEnvelopeLengths) &&
        keyboardLengths_.Create(directory_ + kKeyboardLengths) && keyboardUses_.Create(directory_ + kKeyboardUseTables);
    return created || Fail("Too many files open");
}

// The stores have been appended to their page by then; they stay on disk only for a look.
void TableSharing::Close() {
    for (Store* store : {&lfo_, &envelope_, &routing_})
        for (WorkFile* file : {&store->tables.file, &store->positions.file, &store->pointers.file})
            static_cast<void>(file->Close());
    for (WorkFile* file : {&keyboardTables_.file, &keyboardUses_.file, &keyboardPositions_.file,
                           &keyboardPointers_.file, &envelopeLengths_.file, &keyboardLengths_.file})
        static_cast<void>(file->Close());
}

bool TableSharing::Append(Stored<std::uint16_t>& stored, const std::vector<std::uint16_t>& words) {
    // The file is written first and the memory follows only on success, so a failed write leaves
    // the values as they were. The other overloads and Patch keep the same order.
    if (!stored.file.AppendWords(words))
        return false;
    stored.values.insert(stored.values.end(), words.begin(), words.end());
    return true;
}

bool TableSharing::Append(Stored<std::uint16_t>& stored, std::uint16_t value) {
    if (!stored.file.AppendU16(value))
        return false;
    stored.values.push_back(value);
    return true;
}

bool TableSharing::Append(Stored<std::uint32_t>& stored, std::uint32_t value) {
    if (!stored.file.AppendU32(value))
        return false;
    stored.values.push_back(value);
    return true;
}

bool TableSharing::Patch(Stored<std::uint16_t>& stored, std::size_t index, std::uint16_t value) {
    if (!stored.file.WriteU16At(2 * static_cast<std::uint64_t>(index), value))
        return false;
    stored.values[index] = value;
    return true;
}

// Entry i of the positions and entry i of the pointers describe one use; Update pairs them by
// index, so they must always be added together.
bool TableSharing::AddUse(Store& store, std::uint64_t pointer, std::uint32_t position) {
    if (!Append(store.positions, position) || !Append(store.pointers, static_cast<std::uint32_t>(pointer)))
        return Fail("Too many files open");
    return true;
}

// Every table must have exactly `size` words, since positions are multiples of it: with a size of
// 8, a match with the third table gives position 16.
bool TableSharing::ShareFixed(Store& store, std::size_t size, std::uint64_t pointer,
                              const std::vector<std::uint16_t>& table) {
    const std::vector<std::uint16_t>& stored = store.tables.values;
    const std::size_t count = stored.size() / size;
    for (std::size_t k = 0; k < count; ++k)
        if (std::equal(table.begin(), table.end(), stored.begin() + static_cast<std::ptrdiff_t>(k * size)))
            return AddUse(store, pointer, static_cast<std::uint32_t>(k * size));
    // `count` was taken before this append, so count * size is where the new table begins.
    if (!Append(store.tables, table))
        return Fail(store.writeError);
    return AddUse(store, pointer, static_cast<std::uint32_t>(count * size));
}

bool TableSharing::ShareLfo(std::uint64_t pointer, const std::vector<std::uint16_t>& entry) {
    return ShareFixed(lfo_, kLfoEntryWords, pointer, entry);
}

bool TableSharing::ShareRouting(std::uint64_t pointer, const std::vector<std::uint16_t>& table) {
    return ShareFixed(routing_, kRoutingTableWords, pointer, table);
}

bool TableSharing::ShareEnvelope(std::uint64_t pointer, const std::vector<std::uint16_t>& table) {
    const std::vector<std::uint16_t>& stored = envelope_.tables.values;
    std::size_t position = 0;
    // Envelope tables differ in length, so positions come from adding up the lengths: after tables
    // of 6 and 4 words, the third starts at 10.
    for (std::uint16_t length : envelopeLengths_.values) {
        // The length test comes first, both to refuse a table that merely begins alike and to keep
        // the comparison inside the stored words.
        if (length == table.size() &&
            std::equal(table.begin(), table.end(), stored.begin() + static_cast<std::ptrdiff_t>(position)))
            return AddUse(envelope_, pointer, static_cast<std::uint32_t>(position));
        position += length;
    }
    // When nothing matched, `position` has passed every table and equals the end of the store,
    // where this one goes.
    if (!Append(envelope_.tables, table) || !Append(envelopeLengths_, static_cast<std::uint16_t>(table.size())))
        return Fail(envelope_.writeError);
    return AddUse(envelope_, pointer, static_cast<std::uint32_t>(position));
}

// Shares a table that is equal to a stored one or lies inside it, and otherwise stores it, letting
// it replace the shorter tables it contains. A use is kept as table number and offset within that
// table, so it can be moved to another table later.
bool TableSharing::ShareKeyboard(std::uint64_t pointer, const std::vector<std::uint16_t>& table) {
    static const char* const kKeyboardError = "error : cannot open kbd tmp file";
    const std::vector<std::uint16_t>& lengths = keyboardLengths_.values;
    std::uint16_t number = 0;
    std::uint16_t position = 0;
    bool shared = false;
    // A stored table holding the new one: the use points into it.
    for (std::size_t t = 0; t < lengths.size() && !shared; ++t) {
        // A removed table is passed over because its first word has been overwritten by the
        // marker.
        const long at =
            keyboardRemoved_[t] ? -1 : FindRun(keyboardTables_.values, keyboardStarts_[t], lengths[t], table);
        if (at >= 0) {
            number = static_cast<std::uint16_t>(t);
            position = static_cast<std::uint16_t>(at);
            shared = true;
        }
    }
    if (!shared) {
        // Stored tables the new one holds are taken over by it, with their uses.
        number = static_cast<std::uint16_t>(lengths.size());
        for (std::size_t t = 0; t < lengths.size(); ++t) {
            if (keyboardRemoved_[t])
                continue;
            const auto first = keyboardTables_.values.begin() + static_cast<std::ptrdiff_t>(keyboardStarts_[t]);
            const std::vector<std::uint16_t> old(first, first + lengths[t]);
            const long at = FindRun(table, 0, table.size(), old);
            if (at < 0)
                continue;
            keyboardRemoved_[t] = true;
            // keyboardWords_ counts only the tables that will reach the page.
            keyboardWords_ -= lengths[t];
            // The marker replaces just the first word; the others stay in the store, so the starts
            // of later tables remain valid.
            if (!Patch(keyboardTables_, keyboardStarts_[t], kRemovedKeyboardTable))
                return Fail(kKeyboardError);
            for (std::size_t k = 0; k < keyboardUses_.values.size(); ++k) {
                if (keyboardUses_.values[k] != t)
                    continue;
                // If the old table was found at offset 3 of the new one, a use at position 2 moves
                // to position 5. Uses that the old table had itself taken over carry its number
                // and move along.
                if (!Patch(keyboardUses_, k, number) ||
                    !Patch(keyboardPositions_, k, static_cast<std::uint16_t>(keyboardPositions_.values[k] + at)))
                    return Fail(kKeyboardError);
            }
        }
        // The start must be read before the append, which moves the end of the store.
        keyboardStarts_.push_back(keyboardTables_.values.size());
        if (!Append(keyboardTables_, table) || !Append(keyboardLengths_, static_cast<std::uint16_t>(table.size())))
            return Fail(kKeyboardError);
        keyboardRemoved_.push_back(false);
        keyboardWords_ += static_cast<std::uint32_t>(table.size());
    }
    if (!Append(keyboardUses_, number) || !Append(keyboardPositions_, position) ||
        !Append(keyboardPointers_, static_cast<std::uint32_t>(pointer)))
        return Fail("Too many files open");
    return true;
}

bool TableSharing::Update(ParameterImage& image, const std::vector<std::uint32_t>& pointers,
                          const std::vector<std::uint32_t>& positions, std::uint32_t partStart) {
    for (std::size_t i = 0; i < pointers.size(); ++i) {
        const std::uint64_t address = static_cast<std::uint64_t>(partStart) + positions[i];
        // Checked before the cut to 16 bits: a part at 0xFF00 with position 0x120 gives 0x10020,
        // which would otherwise be stored as 0x0020.
        if (address > kPageDataLimit)
            return Fail("error : address too long");
        if (!image.Patch(pointers[i], static_cast<std::uint16_t>(address)))
            return Fail("Error in writing param.tmp");
    }
    return true;
}

bool TableSharing::AppendPart(ParameterImage& image, Store& store) {
    const std::vector<std::uint16_t>& words = store.tables.values;
    // Taken before the append, since Words() then moves past the part and the positions count from
    // its beginning.
    const std::uint32_t partStart = image.Words();
    // The part has to fit in the current page as a whole; no new page is started here, because the
    // pointers to it are addresses within this page.
    if (partStart + words.size() > kPageDataLimit)
        return Fail(Format("change param page in %s datas (size>64K)", store.name));
    if (!image.Append(words))
        return Fail(store.writeError);
    return Update(image, store.pointers.values, store.positions.values, partStart);
}

bool TableSharing::AppendKeyboardPart(ParameterImage& image) {
    const std::vector<std::uint16_t>& lengths = keyboardLengths_.values;
    const std::vector<std::uint16_t>& stored = keyboardTables_.values;
    // Removed tables are left out; the others keep their order.
    std::vector<std::uint32_t> partOffsets(lengths.size(), 0);
    std::vector<std::uint16_t> part;
    for (std::size_t t = 0; t < lengths.size(); ++t) {
        if (keyboardRemoved_[t])
            continue;
        // With lengths 10, 4 and 6 and the second table removed, the third lands at offset 10
        // instead of 14.
        partOffsets[t] = static_cast<std::uint32_t>(part.size());
        const auto first = stored.begin() + static_cast<std::ptrdiff_t>(keyboardStarts_[t]);
        part.insert(part.end(), first, first + lengths[t]);
    }
    const std::vector<std::uint16_t>& uses = keyboardUses_.values;
    std::vector<std::uint32_t> offsets(uses.size());
    // ShareKeyboard renumbers the uses of each table it removes, so none refers to a table left
    // out here. In the example above, position 3 of the third table becomes offset 13.
    for (std::size_t k = 0; k < uses.size(); ++k)
        offsets[k] = partOffsets[uses[k]] + keyboardPositions_.values[k];
    const std::uint32_t partStart = image.Words();
    if (partStart + part.size() > kPageDataLimit)
        return Fail("change param page in kbd datas (size>64K)");
    if (!image.Append(part))
        return Fail("Error in writing param.tmp");
    return Update(image, keyboardPointers_.values, offsets, partStart);
}

// Each part starts where the one before ended, and the first failure stops the rest. The stores
// are not emptied here, so Reset must run before the next page's tables are shared.
bool TableSharing::AppendToPage(ParameterImage& image) {
    return AppendPart(image, lfo_) && AppendPart(image, envelope_) && AppendPart(image, routing_) &&
           AppendKeyboardPart(image);
}

} // namespace toolkit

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
    keyboardRemoved_.clear();
    keyboardWords_ = 0;
    struct Named {
        WorkFile* file;
        const char* name;
    };
    const Named files[] = {
        {&lfo_.tables, kLfoTables},           {&lfo_.positions, kLfoUsePositions},
        {&lfo_.pointers, kLfoPointers},       {&envelope_.tables, kEnvelopeTables},
        {&envelope_.positions, kEnvelopeUsePositions}, {&envelope_.pointers, kEnvelopePointers},
        {&routing_.tables, kRoutingTables},   {&routing_.positions, kRoutingUsePositions},
        {&routing_.pointers, kRoutingPointers}, {&keyboard_.tables, kKeyboardTables},
        {&keyboard_.positions, kKeyboardUsePositions}, {&keyboard_.pointers, kKeyboardPointers},
        {&envelopeLengths_, kEnvelopeLengths}, {&keyboardLengths_, kKeyboardLengths},
        {&keyboardUses_, kKeyboardUseTables},
    };
    for (const Named& named : files)
        if (!named.file->Create(directory_ + named.name))
            return Fail("Too many files open");
    return true;
}

// The stores have been appended to their page by then; they stay on disk only for a look.
void TableSharing::Close() {
    for (Store* store : {&lfo_, &envelope_, &routing_, &keyboard_})
        for (WorkFile* file : {&store->tables, &store->positions, &store->pointers})
            static_cast<void>(file->Close());
    for (WorkFile* file : {&envelopeLengths_, &keyboardLengths_, &keyboardUses_})
        static_cast<void>(file->Close());
}

bool TableSharing::ReadU16s(WorkFile& file, std::vector<std::uint16_t>& values) {
    return file.ReadWords(0, static_cast<std::size_t>(file.Size() / 2), values);
}

bool TableSharing::ReadU32s(WorkFile& file, std::vector<std::uint32_t>& values) {
    values.resize(static_cast<std::size_t>(file.Size() / 4));
    for (std::size_t i = 0; i < values.size(); ++i)
        if (!file.ReadU32At(4 * i, values[i]))
            return false;
    return true;
}

bool TableSharing::AddUse(Store& store, std::uint64_t pointer, std::uint32_t position) {
    if (!store.positions.AppendU32(position) || !store.pointers.AppendU32(static_cast<std::uint32_t>(pointer)))
        return Fail("Too many files open");
    return true;
}

bool TableSharing::ShareFixed(Store& store, std::size_t size, std::uint64_t pointer,
                              const std::vector<std::uint16_t>& table) {
    std::vector<std::uint16_t> stored;
    if (!ReadU16s(store.tables, stored))
        return Fail(store.readError);
    const std::size_t count = stored.size() / size;
    for (std::size_t k = 0; k < count; ++k)
        if (std::equal(table.begin(), table.end(), stored.begin() + static_cast<std::ptrdiff_t>(k * size)))
            return AddUse(store, pointer, static_cast<std::uint32_t>(k * size));
    if (!store.tables.AppendWords(table))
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
    std::vector<std::uint16_t> lengths;
    std::vector<std::uint16_t> stored;
    if (!ReadU16s(envelopeLengths_, lengths) || !ReadU16s(envelope_.tables, stored))
        return Fail(envelope_.readError);
    std::size_t position = 0;
    for (std::uint16_t length : lengths) {
        if (position + length > stored.size())
            return Fail(envelope_.readError);
        if (length == table.size() &&
            std::equal(table.begin(), table.end(), stored.begin() + static_cast<std::ptrdiff_t>(position)))
            return AddUse(envelope_, pointer, static_cast<std::uint32_t>(position));
        position += length;
    }
    if (!envelope_.tables.AppendWords(table) || !envelopeLengths_.AppendU16(static_cast<std::uint16_t>(table.size())))
        return Fail(envelope_.writeError);
    return AddUse(envelope_, pointer, static_cast<std::uint32_t>(position));
}

bool TableSharing::ShareKeyboard(std::uint64_t pointer, const std::vector<std::uint16_t>& table) {
    std::vector<std::uint16_t> lengths;
    std::vector<std::uint16_t> stored;
    if (!ReadU16s(keyboardLengths_, lengths) || !ReadU16s(keyboard_.tables, stored))
        return Fail("error : cannot open kbd tmp file");
    std::vector<std::size_t> starts;
    std::size_t total = 0;
    for (std::uint16_t length : lengths) {
        starts.push_back(total);
        total += length;
    }
    if (total > stored.size())
        return Fail("error kbdcur too short");
    if (total < stored.size() || keyboardRemoved_.size() != lengths.size())
        return Fail("error kbdcur too long");

    std::uint16_t number = 0;
    std::uint16_t position = 0;
    bool shared = false;
    // A stored table holding the new one: the use points into it.
    for (std::size_t t = 0; t < lengths.size() && !shared; ++t) {
        const long at = keyboardRemoved_[t] ? -1 : FindRun(stored, starts[t], lengths[t], table);
        if (at >= 0) {
            number = static_cast<std::uint16_t>(t);
            position = static_cast<std::uint16_t>(at);
            shared = true;
        }
    }
    if (!shared) {
        // Stored tables the new one holds are taken over by it, with their uses.
        number = static_cast<std::uint16_t>(lengths.size());
        std::vector<std::uint16_t> uses;
        std::vector<std::uint16_t> positions;
        if (!ReadU16s(keyboardUses_, uses) || !ReadU16s(keyboard_.positions, positions) ||
            uses.size() != positions.size())
            return Fail("error : diff. length for poskbd and ptrkbd");
        for (std::size_t t = 0; t < lengths.size(); ++t) {
            if (keyboardRemoved_[t])
                continue;
            const std::vector<std::uint16_t> old(stored.begin() + static_cast<std::ptrdiff_t>(starts[t]),
                                                 stored.begin() + static_cast<std::ptrdiff_t>(starts[t] + lengths[t]));
            const long at = FindRun(table, 0, table.size(), old);
            if (at < 0)
                continue;
            keyboardRemoved_[t] = true;
            keyboardWords_ -= lengths[t];
            if (!keyboard_.tables.WriteU16At(2 * starts[t], kRemovedKeyboardTable))
                return Fail("error : cannot open kbd tmp file");
            for (std::size_t k = 0; k < uses.size(); ++k) {
                if (uses[k] != t)
                    continue;
                if (!keyboardUses_.WriteU16At(2 * k, number) ||
                    !keyboard_.positions.WriteU16At(2 * k, static_cast<std::uint16_t>(positions[k] + at)))
                    return Fail("error : cannot open kbd tmp file");
                uses[k] = number;
            }
        }
        if (!keyboard_.tables.AppendWords(table) ||
            !keyboardLengths_.AppendU16(static_cast<std::uint16_t>(table.size())))
            return Fail("error : cannot open kbd tmp file");
        keyboardRemoved_.push_back(false);
        keyboardWords_ += static_cast<std::uint32_t>(table.size());
    }
    if (!keyboardUses_.AppendU16(number) || !keyboard_.positions.AppendU16(position) ||
        !keyboard_.pointers.AppendU32(static_cast<std::uint32_t>(pointer)))
        return Fail("Too many files open");
    return true;
}

bool TableSharing::Update(ParameterImage& image, const std::vector<std::uint32_t>& pointers,
                          const std::vector<std::uint32_t>& positions, std::uint32_t partStart) {
    for (std::size_t i = 0; i < pointers.size(); ++i) {
        const std::uint64_t address = static_cast<std::uint64_t>(partStart) + positions[i];
        if (address > kPageDataLimit)
            return Fail("error : address too long");
        if (!image.Patch(pointers[i], static_cast<std::uint16_t>(address)))
            return Fail("Error in writing param.tmp");
    }
    return true;
}

bool TableSharing::AppendPart(ParameterImage& image, Store& store) {
    std::vector<std::uint32_t> positions;
    std::vector<std::uint32_t> pointers;
    if (!ReadU32s(store.positions, positions) || !ReadU32s(store.pointers, pointers) ||
        positions.size() != pointers.size())
        return Fail("error : diff. length for pos and ptr files");
    std::vector<std::uint16_t> words;
    if (!ReadU16s(store.tables, words))
        return Fail(store.readError);
    const std::uint32_t partStart = image.Words();
    if (partStart + words.size() > kPageDataLimit)
        return Fail(Format("change param page in %s datas (size>64K)", store.name));
    if (!image.Append(words))
        return Fail(store.writeError);
    return Update(image, pointers, positions, partStart);
}

bool TableSharing::AppendKeyboardPart(ParameterImage& image) {
    std::vector<std::uint16_t> lengths;
    std::vector<std::uint16_t> stored;
    if (!ReadU16s(keyboardLengths_, lengths) || !ReadU16s(keyboard_.tables, stored))
        return Fail("error : cannot open kbd tmp file");
    std::size_t total = 0;
    for (std::uint16_t length : lengths)
        total += length;
    if (stored.size() < total)
        return Fail("error : kbdfile too short");
    if (stored.size() > total)
        return Fail("error : kbdfile too long");
    std::vector<std::uint16_t> uses;
    std::vector<std::uint16_t> positions;
    std::vector<std::uint32_t> pointers;
    if (!ReadU16s(keyboardUses_, uses) || !ReadU16s(keyboard_.positions, positions) ||
        !ReadU32s(keyboard_.pointers, pointers))
        return Fail("error : cannot open kbd tmp file");
    if (uses.size() != pointers.size())
        return Fail("error : diff. length for nkbd and ptrkbd");
    if (positions.size() != pointers.size())
        return Fail("error : diff. length for poskbd and ptrkbd");

    // Removed tables are left out; the others keep their order.
    std::vector<std::uint32_t> partOffsets(lengths.size(), 0);
    std::vector<std::uint16_t> part;
    std::size_t at = 0;
    for (std::size_t t = 0; t < lengths.size(); ++t) {
        if (!keyboardRemoved_[t]) {
            partOffsets[t] = static_cast<std::uint32_t>(part.size());
            part.insert(part.end(), stored.begin() + static_cast<std::ptrdiff_t>(at),
                        stored.begin() + static_cast<std::ptrdiff_t>(at + lengths[t]));
        }
        at += lengths[t];
    }
    std::vector<std::uint32_t> offsets(uses.size());
    for (std::size_t k = 0; k < uses.size(); ++k) {
        if (uses[k] >= lengths.size() || keyboardRemoved_[uses[k]])
            return Fail("error : diff. length for nkbd and ptrkbd");
        offsets[k] = partOffsets[uses[k]] + positions[k];
    }
    const std::uint32_t partStart = image.Words();
    if (partStart + part.size() > kPageDataLimit)
        return Fail("change param page in kbd datas (size>64K)");
    if (!image.Append(part))
        return Fail("Error in writing param.tmp");
    return Update(image, pointers, offsets, partStart);
}

bool TableSharing::AppendToPage(ParameterImage& image) {
    return AppendPart(image, lfo_) && AppendPart(image, envelope_) && AppendPart(image, routing_) &&
           AppendKeyboardPart(image);
}

} // namespace toolkit

// The bank slots on the card: capabilities, unloading and priorities. The rules live in
// the card model (cardmodel/BankSlots.h, cardmodel/BankCaps.h); this reads the card's tables, applies them and writes the tables back.
#include <windows.h>

#include <cstddef>
#include <vector>

#include "CardMap.h"
#include "CardTablesLock.h"
#include "Pendrel.h"
#include "cardmodel/BankCaps.h"
#include "cardmodel/BankSlots.h"
#include "cardmodel/DeviceRequests.h"

using namespace cardmodel;
using namespace pendrel;

// The public structures are the card model's record, field for field.
static_assert(sizeof(SBankCaps) == kBankCapsBytes && sizeof(SBankRecord) == kBankRecordBytes, "record size");
static_assert(offsetof(SBankCaps, soundMemory) == kBankCapsSoundMemory &&
                  offsetof(SBankCaps, freeMemory) == kBankCapsFreeMemory && offsetof(SBankCaps, banks) == kBankCapsBanks &&
                  offsetof(SBankCaps, bank) == kBankCapsHeaderBytes,
              "record header");
static_assert(offsetof(SBankRecord, name) == kBankRecordName && sizeof(SBankRecord::name) == kBankRecordNameBytes &&
                  offsetof(SBankRecord, terminator) == kBankRecordTerminator &&
                  offsetof(SBankRecord, priority) == kBankRecordPriority && offsetof(SBankRecord, size) == kBankRecordSize &&
                  offsetof(SBankRecord, slot) == kBankRecordSlot,
              "bank record fields");

namespace {

// The map, the bank table and the MIDI mapping table's words as read from the card.
struct BankImage {
    MapImage image;
    BankTable banks{};
    MidiMapPlace place;
    std::vector<WORD> table;
};

// Reads the map and the MIDI mapping table: `withExtension` adds the extension's words.
bool ReadBankImage(BankImage& b, bool withExtension) {
    if (!ReadMap(b.image) || !LocateMidiMap(b.image.map, b.image.address, b.place))
        return false;
    b.banks = BankTableFromWords(b.image.words + kMapWords);
    const uint64_t words = uint64_t(b.place.words) + (withExtension ? b.place.extensionWords : 0);
    // One transfer: a table that does not fit one cannot be read.
    if (words == 0 || words > kMaxBlockWords)
        return false;
    b.table.assign(static_cast<size_t>(words), 0);
    return memRead(b.table.data(), b.place.address, static_cast<WORD>(words)) == 0;
}

bool WriteTable(const BankImage& b) {
    return memWrite(b.table.data(), b.place.address, b.table[0]) == 0;
}

} // namespace

PENDREL_API WORD bankGetCaps(SBankCaps* caps) {
    if (!caps)
        return 1;
    uint8_t* record = reinterpret_cast<uint8_t*>(caps);
    MapImage image;
    if (!ReadMap(image)) {
        FillFailedBankCaps(record);
        return 1;
    }
    FillBankCaps(image.map, BankTableFromWords(image.words + kMapWords), record);
    return 0;
}

PENDREL_API WORD bankUnload(WORD slot) {
    if (slot >= kBankSlots && slot != kAllSlots)
        return 1;
    try {
        const CCardTablesLock lock;
        BankImage b;
        if (!lock.Held() || !ReadBankImage(b, true) ||
            !UnloadBanks(slot, b.image.address, b.place.address, b.image.map, b.banks, b.table))
            return 1;
        return WriteTable(b) && WriteMap(b.image) && WriteBankTable(b.image.address, b.banks) ? 0 : 1;
    } catch (...) {
        return 1;
    }
}

PENDREL_API WORD bankSetPriority(WORD slot, WORD priority) {
    if (slot >= kBankSlots || priority > kMaxPriority)
        return 1;
    try {
        const CCardTablesLock lock;
        BankImage b;
        if (!lock.Held() || !ReadBankImage(b, false) || !SetBankPriority(slot, priority, b.place.address, b.banks, b.table))
            return 1;
        return WriteTable(b) && WriteBankTable(b.image.address, b.banks) ? 0 : 1;
    } catch (...) {
        return 1;
    }
}

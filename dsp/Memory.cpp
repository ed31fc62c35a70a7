// The memory map on the card: allocating and freeing blocks, reading the control table.
#include <windows.h>

#include "CardMap.h"
#include "CardTablesLock.h"
#include "DeviceChannel.h"
#include "Pendrel.h"
#include "cardmodel/Allocator.h"
#include "cardmodel/MemoryMap.h"

using namespace cardmodel;
using namespace pendrel;

// Returns the block's start address, or 0 on failure. The place is chosen and claimed in the local
// image; the card changes at WriteMap, so an earlier failure leaves its map as it was.
PENDREL_API DWORD memAlloc(DWORD size, WORD type) {
    if (!AllocationAllowed(size, type))
        return 0;
    try {
        const CCardTablesLock lock;
        MapImage image;
        uint32_t start = 0;
        if (!lock.Held() || !ReadMap(image) || !ChoosePlace(image.map, size, start) ||
            !ClaimRange(image.map, start, size, type, ClaimEntry::Own) || !WriteMap(image))
            return 0;
        return start;
    } catch (...) {
        return 0;
    }
}

PENDREL_API WORD memFree(DWORD address) {
    // Held until the function returns, so no other process can change the map between the read and
    // the write.
    const CCardTablesLock lock;
    MapImage image;
    if (!lock.Held() || !ReadMap(image))
        return 5;
    // Returns 3 when the map has no block to free for this address; nothing has been written by
    // then.
    if (!FreeBlock(image.map, address))
        return 3;
    return WriteMap(image) ? 0 : 1;
}

// Index 0 to 127 reads one control; 0xFF reads all 128, so destination must then have room for 128
// bytes.
PENDREL_API WORD genControlRead(BYTE* destination, BYTE index) {
    if ((index > 127 && index != 0xFF) || !destination)
        return 7;
    const DWORD address = memGetMapAddress();
    WORD words[kMapWords];
    if (address == 0xFFFFFFFF || memRead(words, address, kMapWords) != 0)
        return 5;
    const MemoryMap map = MemoryMap::FromWords(words);
    size_t table = 0;
    while (table < kMapEntries && map[table].type != kTypeControlTable)
        ++table;
    // The search ran past the last entry: the map has no control table.
    if (table == kMapEntries)
        return 6;
    // 64 words hold the 128 controls, two to a word: control 5 is the high byte of word 2.
    WORD controls[64];
    if (memRead(controls, map[table].address, 64) != 0)
        return 5;
    // Control i is byte i of the table: the low byte of word i / 2 for even i.
    const auto byteAt = [&](size_t i) { return static_cast<BYTE>(controls[i / 2] >> (i % 2 ? 8 : 0)); };
    if (index == 0xFF)
        for (size_t i = 0; i < 128; ++i)
            destination[i] = byteAt(i);
    else
        destination[0] = byteAt(index);
    return 0;
}

/*
 * Moves the memory map and the bank table right behind it between the card and a MapImage: one
 * transfer reads both, and each is written back separately to the address found by that read.
 */
#include "CardMap.h"

#include "Pendrel.h"

using namespace cardmodel;

namespace pendrel {

bool ReadMap(MapImage& image) {
    image.address = memGetMapAddress();
    if (image.address == 0xFFFFFFFF || memRead(image.words, image.address, kMapWords + kBankTableWords) != 0)
        return false;
    image.map = MemoryMap::FromWords(image.words);
    return true;
}

bool WriteMap(const MapImage& image) {
    WORD words[kMapWords];
    // Written from the decoded map, not from image.words, so a change must be made in image.map to
    // reach the card.
    image.map.ToWords(words);
    return memWrite(words, image.address, kMapWords) == 0;
}

bool WriteBankTable(DWORD mapAddress, const BankTable& banks) {
    WORD words[kBankTableWords];
    BankTableToWords(banks, words);
    return memWrite(words, mapAddress + kMapWords, kBankTableWords) == 0;
}

} // namespace pendrel

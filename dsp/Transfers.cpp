// Block transfers, the memory map address and the bank load request.
#include <windows.h>

#include <atomic>
#include <vector>

#include "CardTablesLock.h"
#include "DeviceChannel.h"
#include "Pendrel.h"
#include "cardmodel/MemoryMap.h"

using namespace cardmodel;
using namespace pendrel;

namespace {

constexpr uint64_t kMemoryLimit = 0x7FFFFFFF;
constexpr WORD kBankLoadFailed = 0xFFFF;
constexpr DWORD kNoMapAddress = 0xFFFFFFFF;

// The memory map address the card gave or took last.
std::atomic<DWORD> g_mapAddress{kNoMapAddress};

bool WriteBlock(WORD page, WORD offset, WORD count, const WORD* source) {
    return SendBlockRequest(kRequestWriteBlock, BuildWriteBlock(page, offset, count, Address(source)));
}

bool CrossesPageEnd(WORD offset, WORD count) {
    return offset != 0 && uint32_t(offset) + count > kPageWords;
}

WORD ReadBlock(WORD* destination, WORD page, WORD offset, WORD count, int tries) {
    if (count == 0)
        return 0;
    if (count > kMaxBlockWords || !destination)
        return 1;
    if (CrossesPageEnd(offset, count))
        return 2;
    try {
        std::vector<WORD> buffer(count);
        if (!SendBlockRequest(kRequestReadBlock, BuildReadBlock(page, offset, count, Address(buffer.data())), tries))
            return 3;
        std::copy(buffer.begin(), buffer.end(), destination);
        return 0;
    } catch (...) {
        return 3;
    }
}

WORD ReadWords(WORD* destination, DWORD address, WORD count, int tries) {
    if (uint64_t(address) + count > kMemoryLimit)
        return 2;
    return ReadBlock(destination, HIWORD(address), LOWORD(address), count, tries);
}

// The number of pages: the second of the two words at memory map address + 1. Over the
// card's pipe, the read at the map address the card gave last goes out right behind the
// request for the map address, so one wait serves both while the map stays where it is;
// when it has moved, that read was of no use and the words are read where the map is
// now. Either way the card sees the map address asked before the words are read, and a
// read is tried kBlockTries times in all.
bool ReadPageCount(WORD& pages) {
    WORD words[2];
    const DWORD known = g_mapAddress;
    DWORD map = 0;
    int tries = kBlockTries;
    bool ahead = false;
    if (known != kNoMapAddress && uint64_t(known) + 3 <= kMemoryLimit && !CrossesPageEnd(LOWORD(known + 1), 2)) {
        bool gotMap = false, gotWords = false;
        ahead = SendRequestsAhead(kRequestGetMapAddress, BuildGetMapAddress(Address(&map)), kRequestReadBlock,
                                  BuildReadBlock(HIWORD(known + 1), LOWORD(known + 1), 2, Address(words)), gotMap,
                                  gotWords);
        if (ahead) {
            if (!gotMap || map == kNoMapAddress)
                return false;
            g_mapAddress = map;
            if (map == known && gotWords) {
                pages = words[1];
                return true;
            }
            if (map == known)
                tries = kBlockTries - 1;
        }
    }
    if (!ahead)
        map = memGetMapAddress();
    if (map == kNoMapAddress || ReadWords(words, map + 1, 2, tries) != 0)
        return false;
    pages = words[1];
    return true;
}

} // namespace

PENDREL_API WORD DownLoad(const WORD* source, WORD page, WORD offset, WORD count, DWORD) {
    if (count == 0)
        return 0;
    WORD pages = 0;
    if (!ReadPageCount(pages))
        return 2;
    if (page >= pages || count > kMaxBlockWords || !source)
        return 1;
    if (!CrossesPageEnd(offset, count))
        return WriteBlock(page, offset, count, source) ? 0 : 3;
    const WORD first = static_cast<WORD>(kPageWords - offset);
    if (!WriteBlock(page, offset, first, source))
        return 3;
    if (page + 1 >= pages)
        return 1;
    return WriteBlock(static_cast<WORD>(page + 1), 0, static_cast<WORD>(count - first), source + first) ? 0 : 3;
}

PENDREL_API WORD UpLoad(WORD* destination, WORD page, WORD offset, WORD count) {
    return ReadBlock(destination, page, offset, count, kBlockTries);
}

PENDREL_API WORD memWrite(const WORD* source, DWORD address, WORD count) {
    if (uint64_t(address) + count > kMemoryLimit)
        return 2;
    return DownLoad(source, HIWORD(address), LOWORD(address), count, 0);
}

PENDREL_API WORD memRead(WORD* destination, DWORD address, WORD count) {
    return ReadWords(destination, address, count, kBlockTries);
}

PENDREL_API DWORD memGetMapAddress(void) {
    DWORD address = 0;
    if (!SendRequest(kRequestGetMapAddress, BuildGetMapAddress(Address(&address))))
        return kNoMapAddress;
    g_mapAddress = address;
    return address;
}

PENDREL_API DWORD GetMemMapAddress(void) {
    return memGetMapAddress();
}

PENDREL_API WORD memSetMapAddress(DWORD address) {
    if (!SendRequest(kRequestSetMapAddress, BuildSetMapAddress(address)))
        return 1;
    g_mapAddress = address;
    return 0;
}

PENDREL_API WORD SetMemMapAddress(DWORD address) {
    return memSetMapAddress(address);
}

PENDREL_API WORD bankLoad(const char* path) {
    wchar_t wide[kBankPathChars];
    if (!path || !MultiByteToWideChar(CP_ACP, MB_PRECOMPOSED, path, -1, wide, kBankPathChars))
        return kBankLoadFailed;
    // A driver that writes no result leaves a failure.
    WORD result = kBankLoadFailed;
    // The card places the bank in its tables: no other process's change may run meanwhile.
    const CCardTablesLock lock;
    if (!lock.Held() || !SendRequest(kRequestBankLoad, BuildBankLoad(Address(wide), Address(&result))))
        return kBankLoadFailed;
    return result;
}

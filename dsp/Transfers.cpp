// Block transfers, the memory map address and the bank load request.
#include <windows.h>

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

bool WriteBlock(WORD page, WORD offset, WORD count, const WORD* source) {
    return SendBlockRequest(kRequestWriteBlock, BuildWriteBlock(page, offset, count, Address(source)));
}

bool CrossesPageEnd(WORD offset, WORD count) {
    return offset != 0 && uint32_t(offset) + count > kPageWords;
}

} // namespace

PENDREL_API WORD DownLoad(const WORD* source, WORD page, WORD offset, WORD count, DWORD) {
    if (count == 0)
        return 0;
    const DWORD map = memGetMapAddress();
    WORD sizeWords[2];
    if (map == 0xFFFFFFFF || memRead(sizeWords, map + 1, 2) != 0)
        return 2;
    const WORD pages = sizeWords[1];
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
    if (count == 0)
        return 0;
    if (count > kMaxBlockWords || !destination)
        return 1;
    if (CrossesPageEnd(offset, count))
        return 2;
    try {
        std::vector<WORD> buffer(count);
        if (!SendBlockRequest(kRequestReadBlock, BuildReadBlock(page, offset, count, Address(buffer.data()))))
            return 3;
        std::copy(buffer.begin(), buffer.end(), destination);
        return 0;
    } catch (...) {
        return 3;
    }
}

PENDREL_API WORD memWrite(const WORD* source, DWORD address, WORD count) {
    if (uint64_t(address) + count > kMemoryLimit)
        return 2;
    return DownLoad(source, HIWORD(address), LOWORD(address), count, 0);
}

PENDREL_API WORD memRead(WORD* destination, DWORD address, WORD count) {
    if (uint64_t(address) + count > kMemoryLimit)
        return 2;
    return UpLoad(destination, HIWORD(address), LOWORD(address), count);
}

PENDREL_API DWORD memGetMapAddress(void) {
    DWORD address = 0;
    if (!SendRequest(kRequestGetMapAddress, BuildGetMapAddress(Address(&address))))
        return 0xFFFFFFFF;
    return address;
}

PENDREL_API DWORD GetMemMapAddress(void) {
    return memGetMapAddress();
}

PENDREL_API WORD memSetMapAddress(DWORD address) {
    return SendRequest(kRequestSetMapAddress, BuildSetMapAddress(address)) ? 0 : 1;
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

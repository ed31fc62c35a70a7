// A second program on the card's tables for the cross-process tests, bound to Pendrel.dll
// as the programs bind it (the card's pipe comes with the environment):
//   pendrel_test_worker alloc ROUNDS        memAlloc then memFree of one block a round
//   pendrel_test_worker load ROUNDS BANK    bankLoad then bankUnload of the bank a round
// Exits 0 when every call of every round succeeded, else 1 after a line saying which.
#include <windows.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>

#include <fw/Handles.h>

#include "Pendrel.h"

namespace {

int Fail(const char* what, int round, unsigned long result) {
    std::printf("%s failed in round %d: %lu\n", what, round, result);
    return 1;
}

} // namespace

int main(int argc, char** argv) {
    if (argc < 3 || (std::strcmp(argv[1], "load") == 0 && argc < 4)) {
        std::fprintf(stderr, "usage: pendrel_test_worker alloc ROUNDS | load ROUNDS BANK\n");
        return 2;
    }
    const HMODULE pendrel = LoadLibraryA("Pendrel.dll");
    if (!pendrel)
        return Fail("LoadLibrary", 0, GetLastError());
    const int rounds = std::atoi(argv[2]);
    if (std::strcmp(argv[1], "alloc") == 0) {
        const auto memAlloc = fw::ProcAddress<PFN_memAlloc>(pendrel, "memAlloc");
        const auto memFree = fw::ProcAddress<PFN_memFree>(pendrel, "memFree");
        for (int round = 0; round < rounds; ++round) {
            const DWORD block = memAlloc(0x100 + 0x10 * (round % 8), 0x20);
            if (block == 0)
                return Fail("memAlloc", round, 0);
            const WORD freed = memFree(block);
            if (freed != 0)
                return Fail("memFree", round, freed);
        }
        return 0;
    }
    const auto bankLoad = fw::ProcAddress<PFN_bankLoad>(pendrel, "bankLoad");
    const auto bankUnload = fw::ProcAddress<PFN_bankUnload>(pendrel, "bankUnload");
    for (int round = 0; round < rounds; ++round) {
        const WORD slot = bankLoad(argv[3]);
        if (slot > 7)
            return Fail("bankLoad", round, slot);
        const WORD unloaded = bankUnload(slot);
        if (unloaded != 0)
            return Fail("bankUnload", round, unloaded);
    }
    return 0;
}

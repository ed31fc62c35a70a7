// The DSP access library as the toolkit holds it.
#include "Brisane.h"

#include <atomic>

namespace {

// Deliberately never freed: FreeLibrary from the toolkit's own detach would run under
// the loader lock, and the process end releases it anyway.
std::atomic<HMODULE> g_dspLibrary{nullptr};

} // namespace

BRISANE_API HMODULE LoadArdelDll(fw::CString library) {
    HMODULE loaded = ::LoadLibraryA(library.c_str());
    if (!loaded)
        return nullptr;
    if (HMODULE previous = g_dspLibrary.exchange(loaded))
        ::FreeLibrary(previous);
    return loaded;
}

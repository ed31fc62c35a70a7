// Pendrel.dll bound by name, as the programs bind it, against a virtual card served on a
// thread of the test process; and a watcher that reads and closes the library's message
// boxes so a failure never waits for a click.
#pragma once

#include <windows.h>

#include <string>
#include <vector>

#include "Pendrel.h"
#include "card/VirtualCard.h"

struct PendrelApi {
    PFN_DownLoad DownLoad;
    PFN_UpLoad UpLoad;
    PFN_memWrite memWrite;
    PFN_memRead memRead;
    PFN_memGetMapAddress memGetMapAddress;
    PFN_GetMemMapAddress GetMemMapAddress;
    PFN_memSetMapAddress memSetMapAddress;
    PFN_SetMemMapAddress SetMemMapAddress;
    PFN_memAlloc memAlloc;
    PFN_memFree memFree;
    PFN_genControlRead genControlRead;
    PFN_bankLoad bankLoad;
    PFN_memLoadFirmware memLoadFirmware;
    PFN_mpuMessage mpuMessage;
    PFN_mpuMessageAc mpuMessageAc;
    PFN_WideEffect WideEffect;
    PFN_surroundSetVolume surroundSetVolume;
    PFN_Equalizer Equalizer;
    PFN_equalizerSetBand equalizerSetBand;
    PFN_waveSetMainVolume waveSetMainVolume;
    PFN_waveSetAuxVolume waveSetAuxVolume;
    PFN_waveSetPitch waveSetPitch;
    PFN_waveSetFilter waveSetFilter;
};

// The card every test of the process talks to, and the library bound to it; the card's
// map lies at kMap after a reset.
constexpr uint32_t kMap = card::kMapAddress;
card::VirtualCard& Card();
const PendrelApi& Api();
HMODULE PendrelModule();
const std::string& CardPipe();

// Unloads the library and loads it again with QUADREL_CARD_PIPE set to `pipe`; returns
// whether the load worked. The bindings are refreshed on success.
bool ReloadPendrel(const std::string& pipe);

// The requests of one code in the card's journal.
std::vector<card::JournalEntry> RequestsOf(uint32_t code);

// Message boxes shown on this thread while it lives: their texts and captions, each box
// once (a box is activated again whenever another window took the focus).
class CBoxWatcher {
public:
    CBoxWatcher();
    ~CBoxWatcher();
    std::vector<std::string> texts;
    std::vector<std::string> captions;

private:
    static LRESULT CALLBACK Hook(int code, WPARAM wParam, LPARAM lParam);
    HHOOK hook_;
    std::vector<HWND> seen_;
};

// A file in the temporary folder with the given bytes, deleted with the object.
class CTempFile {
public:
    explicit CTempFile(const std::vector<uint8_t>& bytes);
    ~CTempFile();
    const std::string& Path() const { return path_; }

private:
    std::string path_;
};

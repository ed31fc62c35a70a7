// VirtualCard.exe: the card's driver and memory for every program of the session, on a
// named pipe. Runs until a stop request comes over the pipe or its console closes.
#include <windows.h>

#include <cstdio>
#include <string>
#include <vector>

#include "CardServer.h"
#include "synth/CardSpeaker.h"
#include "card/CardOptions.h"

namespace {

HANDLE g_consoleClosed = nullptr;
HANDLE g_stopped = nullptr;

BOOL WINAPI OnConsoleEvent(DWORD) {
    SetEvent(g_consoleClosed);
    // The system ends the process when this returns: let the main thread stop first.
    WaitForSingleObject(g_stopped, 5000);
    return TRUE;
}

std::u16string Widen(const std::string& text) {
    std::u16string wide;
    const int n = MultiByteToWideChar(CP_ACP, MB_PRECOMPOSED, text.c_str(), -1, nullptr, 0);
    if (n > 1) {
        std::vector<wchar_t> buffer(n);
        MultiByteToWideChar(CP_ACP, MB_PRECOMPOSED, text.c_str(), -1, buffer.data(), n);
        wide.assign(buffer.begin(), buffer.end() - 1);
    }
    return wide;
}

int Run(int argc, char** argv) {
    card::CardOptions options;
    std::string error;
    if (!card::ParseCardOptions(std::vector<std::string>(argv + 1, argv + argc), options, error)) {
        std::fprintf(stderr, "VirtualCard: %s\nusage: VirtualCard.exe [/PAGES n] [/PIPE name] [/BANK file] [/SECTIONS 0|1]\n",
                     error.c_str());
        return 2;
    }
    card::VirtualCard virtualCard(options.pages);
    virtualCard.KeepJournalData(false);  // until an inspection client asks (cardctl journal-data 1)
    // The start-up bank is in place before the pipe exists: a client that finds the card
    // (a program started at logon, waiting for it) must see the card as it boots.
    std::string reason;
    const uint16_t slot = options.bankFile.empty() ? 0 : virtualCard.LoadBank(Widen(options.bankFile), &reason);
    card::CCardServer server(virtualCard);
    server.OfferDataSections(options.sections);
    if (!server.Start(options.pipeName)) {
        std::fprintf(stderr, "VirtualCard: cannot serve %s (error %lu)\n", options.pipeName.c_str(), GetLastError());
        return 1;
    }
    std::printf("VirtualCard: %u pages (%u words) on %s\n", options.pages, options.pages * 0x10000u,
                options.pipeName.c_str());
    if (!options.bankFile.empty()) {
        if (slot > 7)
            std::printf("VirtualCard: start-up bank %s not placed (result %u: %s)\n", options.bankFile.c_str(), slot,
                        reason.c_str());
        else
            std::printf("VirtualCard: start-up bank %s in slot %u\n", options.bankFile.c_str(), slot);
    }
    card::CCardSpeaker speaker(virtualCard);
    if (!speaker.Start())
        std::printf("VirtualCard: no output clock (error %lu): the synthesizer stays silent\n", GetLastError());
    else
        std::printf("VirtualCard: synthesizer output %s\n", speaker.Playing() ? "on the system's wave output" : "to captures only");
    std::fflush(stdout);

    const HANDLE waits[] = {server.StopRequested(), g_consoleClosed};
    WaitForMultipleObjects(2, waits, FALSE, INFINITE);
    speaker.Stop();
    server.Stop();
    std::printf("VirtualCard: stopped\n");
    std::fflush(stdout);
    return 0;
}

} // namespace

int main(int argc, char** argv) {
    g_consoleClosed = CreateEventA(nullptr, TRUE, FALSE, nullptr);
    g_stopped = CreateEventA(nullptr, TRUE, FALSE, nullptr);
    if (!g_consoleClosed || !g_stopped)
        return 1;
    SetConsoleCtrlHandler(OnConsoleEvent, TRUE);
    int code = 1;
    try {
        code = Run(argc, argv);
    } catch (...) {
        std::fprintf(stderr, "VirtualCard: out of memory\n");
    }
    SetEvent(g_stopped);
    return code;
}

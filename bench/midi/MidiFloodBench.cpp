// Prints how long the bank manager takes to pass a MIDI In flood on to MIDI Out, and how
// long its window took at most to answer meanwhile: VirtualCard.exe, Tessaly.exe and
// `cardctl midi-in` as their own processes, as a user runs them. Tessaly's settings (the
// card's ports chosen) are the prefix's; bench/midi-flood.sh writes them.
//   midi_flood_bench.exe [EVENTS]    (default 10000, an even number)
#include <windows.h>

#include <commctrl.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

#include "CardDeviceClient.h"

namespace {

constexpr DWORD kStartMs = 30000;
constexpr DWORD kFloodMs = 300000;
constexpr DWORD kProbeMs = 20;
constexpr DWORD kSettleMs = 1500;
const char kCaption[] = "Tessaly";
const int kExplorerPage = 1;

double Now() {
    LARGE_INTEGER frequency, count;
    QueryPerformanceFrequency(&frequency);
    QueryPerformanceCounter(&count);
    return double(count.QuadPart) / double(frequency.QuadPart);
}

// Starts a program beside this one; null when it could not start.
HANDLE Start(const std::string& commandLine) {
    STARTUPINFOA startup = {};
    startup.cb = sizeof(startup);
    PROCESS_INFORMATION info = {};
    std::vector<char> line(commandLine.begin(), commandLine.end());
    line.push_back('\0');
    if (!CreateProcessA(nullptr, line.data(), nullptr, nullptr, FALSE, 0, nullptr, nullptr, &startup, &info))
        return nullptr;
    CloseHandle(info.hThread);
    return info.hProcess;
}

// The bank manager's main window once it shows (the only program of the prefix with it).
HWND MainWindow() {
    const HWND window = FindWindowA(nullptr, kCaption);
    return window && IsWindowVisible(window) ? window : nullptr;
}

// Whether the card's MIDI Out and MIDI In are both held.
bool PortsHeld(card::CCardDeviceClient& card) {
    std::vector<card::CardDeviceState> list;
    if (card.List(list) != 0)
        return false;
    int held = 0;
    for (const card::CardDeviceState& state : list)
        if (state.open && (state.device.kind == devices::DeviceKind::MidiOut || state.device.kind == devices::DeviceKind::MidiIn))
            ++held;
    return held == 2;
}

template <typename Condition>
bool WaitFor(DWORD ms, Condition condition) {
    for (const DWORD start = GetTickCount(); GetTickCount() - start < ms; Sleep(50))
        if (condition())
            return true;
    return false;
}

int Run(int events) {
    const std::string pipe = "\\\\.\\pipe\\quadrel-midi-flood-" + std::to_string(GetCurrentProcessId());
    SetEnvironmentVariableA("QUADREL_CARD_PIPE", pipe.c_str());
    HANDLE cardProcess = Start("VirtualCard.exe /PAGES 64 /PIPE " + pipe);
    if (!cardProcess) {
        std::fprintf(stderr, "midi_flood_bench: the virtual card did not start\n");
        return 1;
    }
    card::CCardDeviceClient card;
    if (!WaitFor(kStartMs, [&] { return card.Open(pipe); })) {
        std::fprintf(stderr, "midi_flood_bench: the virtual card did not answer\n");
        TerminateProcess(cardProcess, 1);
        CloseHandle(cardProcess);
        return 1;
    }
    HANDLE tessaly = Start("Tessaly.exe");
    HWND panel = nullptr;
    int result = 1;
    if (!tessaly || !WaitFor(kStartMs, [&] { return (panel = MainWindow()) != nullptr; })) {
        std::fprintf(stderr, "midi_flood_bench: the bank manager's window did not show\n");
    } else {
        // The Memory Explorer page opens the stored devices: the card's ports.
        SendMessageA(panel, PSM_SETCURSEL, kExplorerPage, 0);
        if (!WaitFor(kStartMs, [&] { return PortsHeld(card); })) {
            std::fprintf(stderr, "midi_flood_bench: the page did not open the card's MIDI ports\n");
        } else {
            Sleep(kSettleMs);  // the activation's preview note ends
            std::vector<card::MidiJournalEntry> entries;
            uint32_t from = 0;
            card.MidiJournal(0xFFFFFFFFu, entries, from);
            const uint32_t first = from;
            const uint32_t expected = 3u * static_cast<uint32_t>(events);  // each note with its patch
            const double start = Now();
            HANDLE flood = Start("cardctl.exe midi-in /REPEAT " + std::to_string(events / 2) + " 903C7F 803C00");
            double longest = 0;
            while (from - first < expected && Now() - start < kFloodMs / 1000.0) {
                const double asked = Now();
                DWORD_PTR answer = 0;
                SendMessageTimeoutA(panel, WM_NULL, 0, 0, SMTO_NORMAL, kFloodMs, &answer);
                longest = std::max(longest, Now() - asked);
                Sleep(kProbeMs);
                card.MidiJournal(from, entries, from);
            }
            const double elapsed = Now() - start;
            if (flood) {
                WaitForSingleObject(flood, kStartMs);
                CloseHandle(flood);
            }
            std::printf("MIDI In flood of %d events (cardctl midi-in): %u of %u messages on MIDI Out in %.2f s; "
                        "the window answered within %.0f ms at most\n",
                        events, from - first, expected, elapsed, longest * 1000);
            result = from - first == expected ? 0 : 1;
        }
        PostMessageA(panel, WM_CLOSE, 0, 0);
    }
    if (tessaly) {
        if (WaitForSingleObject(tessaly, kStartMs) != WAIT_OBJECT_0)
            TerminateProcess(tessaly, 1);
        CloseHandle(tessaly);
    }
    HANDLE stop = Start("cardctl.exe stop");
    if (stop) {
        WaitForSingleObject(stop, kStartMs);
        CloseHandle(stop);
    }
    if (WaitForSingleObject(cardProcess, kStartMs) != WAIT_OBJECT_0)
        TerminateProcess(cardProcess, 1);
    CloseHandle(cardProcess);
    return result;
}

} // namespace

int main(int argc, char** argv) {
    const int events = argc > 1 ? std::atoi(argv[1]) : 10000;
    if (events <= 0 || events % 2) {
        std::fprintf(stderr, "usage: midi_flood_bench.exe [EVENTS]   (an even number)\n");
        return 2;
    }
    try {
        return Run(events);
    } catch (...) {
        std::fprintf(stderr, "midi_flood_bench: out of memory\n");
        return 1;
    }
}

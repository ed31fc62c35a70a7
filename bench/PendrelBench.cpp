// Prints the DSP access figures: reading and writing the whole card memory through
// Pendrel.dll in 0x8000-word blocks, and the round trip of one small command, against
// VirtualCard.exe running as its own process.
#include <windows.h>

#include <cstdio>
#include <string>
#include <vector>

#include "CardClient.h"
#include "Pendrel.h"

namespace {

constexpr WORD kBlock = 0x8000;
constexpr int kCommands = 500;

double Seconds(LARGE_INTEGER from, LARGE_INTEGER to) {
    LARGE_INTEGER frequency;
    QueryPerformanceFrequency(&frequency);
    return double(to.QuadPart - from.QuadPart) / double(frequency.QuadPart);
}

template <typename T>
T Entry(HMODULE module, const char* name) {
    return reinterpret_cast<T>(reinterpret_cast<void*>(GetProcAddress(module, name)));
}

int Measure(HMODULE pendrel, DWORD pages) {
    const auto memRead = Entry<PFN_memRead>(pendrel, "memRead");
    const auto memWrite = Entry<PFN_memWrite>(pendrel, "memWrite");
    const auto mpuMessage = Entry<PFN_mpuMessage>(pendrel, "mpuMessage");
    if (!memRead || !memWrite || !mpuMessage)
        return 1;
    const DWORD words = pages * 0x10000;
    std::vector<WORD> memory(words);
    LARGE_INTEGER t0, t1, t2, t3;

    QueryPerformanceCounter(&t0);
    for (DWORD at = 0; at < words; at += kBlock)
        if (memRead(memory.data() + at, at, kBlock) != 0)
            return std::fprintf(stderr, "memRead failed at 0x%lX\n", at), 1;
    QueryPerformanceCounter(&t1);
    // Writing back what was read keeps the card's map, which every write consults.
    for (DWORD at = 0; at < words; at += kBlock)
        if (memWrite(memory.data() + at, at, kBlock) != 0)
            return std::fprintf(stderr, "memWrite failed at 0x%lX\n", at), 1;
    QueryPerformanceCounter(&t2);
    const BYTE value = 64;
    for (int i = 0; i < kCommands; ++i)
        if (mpuMessage(0x30, &value, 1) != 0)
            return 1;
    QueryPerformanceCounter(&t3);

    const double read = Seconds(t0, t1), write = Seconds(t1, t2), command = Seconds(t2, t3);
    std::printf("card memory: %lu words (%lu pages), blocks of 0x%X words\n", words, pages, kBlock);
    std::printf("memRead  whole memory: %.3f s, %.0f words/s\n", read, words / read);
    std::printf("memWrite whole memory: %.3f s, %.0f words/s\n", write, words / write);
    std::printf("command round trip (mpuMessage, 1 byte): %.3f ms average over %d\n", 1000 * command / kCommands,
                kCommands);
    return 0;
}

} // namespace

int main(int argc, char** argv) {
    const DWORD pages = argc > 1 ? std::strtoul(argv[1], nullptr, 10) : 64;
    if (pages < 1 || pages > 256)
        return std::fprintf(stderr, "usage: pendrel_bench.exe [pages 1-256]\n"), 2;
    const std::string pipe = "\\\\.\\pipe\\quadrel-bench-" + std::to_string(GetCurrentProcessId());
    std::string command = "VirtualCard.exe /PAGES " + std::to_string(pages) + " /PIPE " + pipe;
    STARTUPINFOA startup{};
    startup.cb = sizeof(startup);
    PROCESS_INFORMATION card{};
    if (!CreateProcessA(nullptr, command.data(), nullptr, nullptr, FALSE, 0, nullptr, nullptr, &startup, &card))
        return std::fprintf(stderr, "cannot start VirtualCard.exe (error %lu)\n", GetLastError()), 1;
    SetEnvironmentVariableA("QUADREL_CARD_PIPE", pipe.c_str());
    HMODULE pendrel = nullptr;
    for (int i = 0; i < 200 && !pendrel; ++i) {
        pendrel = LoadLibraryA("Pendrel.dll");
        if (!pendrel)
            Sleep(50);
    }
    int result = pendrel ? Measure(pendrel, pages) : 1;
    if (pendrel)
        FreeLibrary(pendrel);
    card::CCardClient client;
    if (!client.Open(pipe) || client.Stop() != 0 || WaitForSingleObject(card.hProcess, 10000) != WAIT_OBJECT_0) {
        std::fprintf(stderr, "the card did not stop\n");
        TerminateProcess(card.hProcess, 1);
        result = 1;
    }
    CloseHandle(card.hThread);
    CloseHandle(card.hProcess);
    return result;
}

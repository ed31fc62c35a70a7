// Prints the DSP access figures: reading and writing the whole card memory through
// Pendrel.dll in 0x8000-word blocks, and the round trip of one small command, against
// VirtualCard.exe running as its own process; then the same transfers over a raw pipe
// (frames of the same sizes to a process that only answers them) and the ratios, and
// the card's memory before and after the writes.
//   pendrel_bench.exe [pages]        the figures
//   pendrel_bench.exe /RAW PIPE      the raw pipe's answering end (started by the above)
#include <windows.h>

#include <psapi.h>

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <string>
#include <vector>

#include <fw/Handles.h>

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

// Frame sizes of the three transfers as Pendrel and the card exchange them: a block read
// (request, then 0x8000 words back), a block write (0x8000 words, then a status) and a
// one-byte command.
constexpr DWORD kReadRequest = 8 + 4 + 16 + 4, kReadReply = 8 + 4 + 2 * kBlock;
constexpr DWORD kWriteRequest = 8 + 4 + 16 + 4 + 2 * kBlock, kWriteReply = 8;
constexpr DWORD kCommandRequest = 8 + 4 + 12 + 4 + 1, kCommandReply = 8;
constexpr DWORD kRawBuffer = 2 * kBlock + 0x2000;

bool ReadExactly(HANDLE pipe, BYTE* data, DWORD size) {
    for (DWORD done = 0; done < size;) {
        DWORD got = 0;
        if (!ReadFile(pipe, data + done, size - done, &got, nullptr) || got == 0)
            return false;
        done += got;
    }
    return true;
}

bool WriteExactly(HANDLE pipe, const BYTE* data, DWORD size) {
    for (DWORD done = 0; done < size;) {
        DWORD put = 0;
        if (!WriteFile(pipe, data + done, size - done, &put, nullptr))
            return false;
        done += put;
    }
    return true;
}

// The raw pipe's answering end: each request frame (u32 length, u32 reply length, the
// rest) is answered with a frame of the asked length; a zero reply length ends it.
int ServeRaw(const char* name) {
    HANDLE pipe = CreateNamedPipeA(name, PIPE_ACCESS_DUPLEX, PIPE_TYPE_BYTE | PIPE_READMODE_BYTE | PIPE_WAIT, 1,
                                   kRawBuffer, kRawBuffer, 0, nullptr);
    if (pipe == INVALID_HANDLE_VALUE)
        return 1;
    std::vector<BYTE> in(kRawBuffer), out(kRawBuffer);
    if (ConnectNamedPipe(pipe, nullptr) || GetLastError() == ERROR_PIPE_CONNECTED) {
        for (;;) {
            DWORD length = 0, reply = 0;
            if (!ReadExactly(pipe, in.data(), 8))
                break;
            std::memcpy(&length, in.data(), 4);
            std::memcpy(&reply, in.data() + 4, 4);
            if (reply == 0 || length < 8 || length > kRawBuffer || reply > kRawBuffer ||
                !ReadExactly(pipe, in.data() + 8, length - 8))
                break;
            std::memcpy(out.data(), &reply, 4);
            if (!WriteExactly(pipe, out.data(), reply))
                break;
        }
    }
    CloseHandle(pipe);
    return 0;
}

constexpr int kRounds = 5;

// Seconds for the whole memory read, written, and for one command.
struct Figures {
    double read = 1e9, write = 1e9, command = 1e9;
    void KeepBest(const Figures& f) {
        read = std::min(read, f.read);
        write = std::min(write, f.write);
        command = std::min(command, f.command);
    }
};

class CRawPipe {
public:
    bool Open(const std::string& name) {
        for (int i = 0; i < 200 && pipe_ == INVALID_HANDLE_VALUE; ++i) {
            pipe_ = CreateFileA(name.c_str(), GENERIC_READ | GENERIC_WRITE, 0, nullptr, OPEN_EXISTING, 0, nullptr);
            if (pipe_ == INVALID_HANDLE_VALUE)
                Sleep(50);
        }
        return pipe_ != INVALID_HANDLE_VALUE;
    }
    ~CRawPipe() {
        if (pipe_ == INVALID_HANDLE_VALUE)
            return;
        const DWORD end[2] = {8, 0};
        WriteExactly(pipe_, reinterpret_cast<const BYTE*>(end), 8);
        CloseHandle(pipe_);
    }
    bool Measure(DWORD words, Figures& f) {
        return Transfer(kReadRequest, kReadReply, words / kBlock, f.read) &&
               Transfer(kWriteRequest, kWriteReply, words / kBlock, f.write) &&
               Transfer(kCommandRequest, kCommandReply, kCommands, f.command) && (f.command /= kCommands, true);
    }

private:
    bool Transfer(DWORD request, DWORD reply, DWORD times, double& seconds) {
        std::memcpy(out_.data(), &request, 4);
        std::memcpy(out_.data() + 4, &reply, 4);
        LARGE_INTEGER t0, t1;
        QueryPerformanceCounter(&t0);
        for (DWORD i = 0; i < times; ++i)
            if (!WriteExactly(pipe_, out_.data(), request) || !ReadExactly(pipe_, in_.data(), reply))
                return false;
        QueryPerformanceCounter(&t1);
        seconds = Seconds(t0, t1);
        return true;
    }

    HANDLE pipe_ = INVALID_HANDLE_VALUE;
    std::vector<BYTE> out_ = std::vector<BYTE>(kRawBuffer), in_ = std::vector<BYTE>(kRawBuffer);
};

double MegaBytes(HANDLE process) {
    PROCESS_MEMORY_COUNTERS counters{};
    counters.cb = sizeof(counters);
    return GetProcessMemoryInfo(process, &counters, sizeof(counters)) ? counters.PagefileUsage / 1048576.0 : 0.0;
}

int Measure(HMODULE pendrel, DWORD pages, HANDLE cardProcess, CRawPipe& raw) {
    const auto memRead = fw::ProcAddress<PFN_memRead>(pendrel, "memRead");
    const auto memWrite = fw::ProcAddress<PFN_memWrite>(pendrel, "memWrite");
    const auto mpuMessage = fw::ProcAddress<PFN_mpuMessage>(pendrel, "mpuMessage");
    if (!memRead || !memWrite || !mpuMessage)
        return 1;
    const DWORD words = pages * 0x10000;
    std::vector<WORD> memory(words);
    Figures library, pipe;
    double before = 0, after = 0;
    // Rounds of each, one after the other, so both meet the machine's load alike; the
    // best of each counts.
    for (int round = 0; round < kRounds; ++round) {
        Figures f;
        LARGE_INTEGER t0, t1, t2, t3;
        QueryPerformanceCounter(&t0);
        for (DWORD at = 0; at < words; at += kBlock)
            if (memRead(memory.data() + at, at, kBlock) != 0)
                return std::fprintf(stderr, "memRead failed at 0x%lX\n", at), 1;
        QueryPerformanceCounter(&t1);
        if (round == 0)
            before = MegaBytes(cardProcess);
        // Writing back what was read keeps the card's map, which every write consults.
        for (DWORD at = 0; at < words; at += kBlock)
            if (memWrite(memory.data() + at, at, kBlock) != 0)
                return std::fprintf(stderr, "memWrite failed at 0x%lX\n", at), 1;
        QueryPerformanceCounter(&t2);
        after = MegaBytes(cardProcess);
        const BYTE value = 64;
        for (int i = 0; i < kCommands; ++i)
            if (mpuMessage(0x30, &value, 1) != 0)
                return 1;
        QueryPerformanceCounter(&t3);
        f.read = Seconds(t0, t1);
        f.write = Seconds(t1, t2);
        f.command = Seconds(t2, t3) / kCommands;
        library.KeepBest(f);
        Figures r;
        if (!raw.Measure(words, r))
            return std::fprintf(stderr, "the raw pipe failed\n"), 1;
        pipe.KeepBest(r);
    }
    std::printf("card memory: %lu words (%lu pages), blocks of 0x%X words, best of %d rounds\n", words, pages, kBlock,
                kRounds);
    std::printf("memRead  whole memory: %.3f s, %.0f words/s\n", library.read, words / library.read);
    std::printf("memWrite whole memory: %.3f s, %.0f words/s\n", library.write, words / library.write);
    std::printf("command round trip (mpuMessage, 1 byte): %.3f ms\n", 1000 * library.command);
    std::printf("raw pipe, same frames: read %.0f words/s, write %.0f words/s, small round trip %.3f ms\n",
                words / pipe.read, words / pipe.write, 1000 * pipe.command);
    std::printf("ratio to the raw pipe: memRead %.2f, memWrite %.2f, command %.2f\n", pipe.read / library.read,
                pipe.write / library.write, library.command / pipe.command);
    std::printf("card memory (committed): %.1f MB before the first writes, %.1f MB after %d rounds of them\n", before,
                after, kRounds);
    return 0;
}

} // namespace

int main(int argc, char** argv) {
    if (argc == 3 && std::strcmp(argv[1], "/RAW") == 0)
        return ServeRaw(argv[2]);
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
    const std::string rawName = "\\\\.\\pipe\\quadrel-bench-raw-" + std::to_string(GetCurrentProcessId());
    std::string serve = "pendrel_bench.exe /RAW " + rawName;
    PROCESS_INFORMATION server{};
    int result = 1;
    if (!CreateProcessA(nullptr, serve.data(), nullptr, nullptr, FALSE, 0, nullptr, nullptr, &startup, &server)) {
        std::fprintf(stderr, "cannot start the raw pipe's end (error %lu)\n", GetLastError());
    } else {
        {
            CRawPipe raw;
            if (pendrel && raw.Open(rawName))
                result = Measure(pendrel, pages, card.hProcess, raw);
        }
        WaitForSingleObject(server.hProcess, 10000);
        CloseHandle(server.hThread);
        CloseHandle(server.hProcess);
    }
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

// Prints the DSP access figures: reading and writing the whole card memory through
// Pendrel.dll in 0x8000-word blocks, and the round trip of one small command, against
// VirtualCard.exe running as its own process: once against a card that gives the
// connection a data section (the path Pendrel takes where it can: the block data in the
// section, the frames in its mailbox), once against a card without one (all data in the
// frames on the pipe); then the same transfers over
// a raw pipe (frames of the same sizes to a process that only answers them), the ratios,
// and the card's memory before and after the writes. Fails when block transfers went
// past the section although the card offered it.
//   pendrel_bench.exe [pages]        the figures
//   pendrel_bench.exe /RAW PIPE      the raw pipe's answering end (started by the above)
#include <windows.h>

#include <psapi.h>

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <functional>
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

// One virtual card as its own process on a pipe of its own, stopped at the end.
class CCardProcess {
public:
    bool Start(DWORD pages, const std::string& pipe, bool sections) {
        pipe_ = pipe;
        std::string command = "VirtualCard.exe /PAGES " + std::to_string(pages) + " /PIPE " + pipe + " /SECTIONS " +
                              (sections ? "1" : "0");
        STARTUPINFOA startup{};
        startup.cb = sizeof(startup);
        if (!CreateProcessA(nullptr, command.data(), nullptr, nullptr, FALSE, 0, nullptr, nullptr, &startup, &card_))
            return std::fprintf(stderr, "cannot start VirtualCard.exe (error %lu)\n", GetLastError()), false;
        for (int i = 0; i < 200; ++i)
            if (client_.Open(pipe))
                return true;
            else
                Sleep(50);
        return std::fprintf(stderr, "VirtualCard.exe does not answer on %s\n", pipe.c_str()), false;
    }
    ~CCardProcess() {
        if (!card_.hProcess)
            return;
        if (client_.Stop() != 0 || WaitForSingleObject(card_.hProcess, 10000) != WAIT_OBJECT_0) {
            std::fprintf(stderr, "the card on %s did not stop\n", pipe_.c_str());
            TerminateProcess(card_.hProcess, 1);
        }
        CloseHandle(card_.hThread);
        CloseHandle(card_.hProcess);
    }
    const std::string& Pipe() const { return pipe_; }
    HANDLE Process() const { return card_.hProcess; }
    uint32_t SectionRequests() {
        uint32_t count = 0;
        return client_.SectionRequests(count) == 0 ? count : 0;
    }

private:
    std::string pipe_;
    PROCESS_INFORMATION card_{};
    card::CCardClient client_;
};

// Pendrel.dll loaded against one card, as a program loads it (the card's pipe in
// QUADREL_CARD_PIPE), and freed again.
class CLibrary {
public:
    explicit CLibrary(const std::string& pipe) {
        SetEnvironmentVariableA("QUADREL_CARD_PIPE", pipe.c_str());
        module_ = LoadLibraryA("Pendrel.dll");
        memRead = fw::ProcAddress<PFN_memRead>(module_, "memRead");
        memWrite = fw::ProcAddress<PFN_memWrite>(module_, "memWrite");
        mpuMessage = fw::ProcAddress<PFN_mpuMessage>(module_, "mpuMessage");
    }
    ~CLibrary() {
        if (module_)
            FreeLibrary(module_);
    }
    bool Bound() const { return memRead && memWrite && mpuMessage; }

    PFN_memRead memRead = nullptr;
    PFN_memWrite memWrite = nullptr;
    PFN_mpuMessage mpuMessage = nullptr;

private:
    HMODULE module_ = nullptr;
};

// One round through Pendrel: the whole memory read, written back (which keeps the card's
// map, consulted by every write), and the commands. `written` is called between the
// reads and the writes and after the writes.
bool MeasureLibrary(const std::string& pipe, std::vector<WORD>& memory, Figures& f,
                    const std::function<void(bool)>& written) {
    CLibrary library(pipe);
    if (!library.Bound())
        return std::fprintf(stderr, "Pendrel.dll does not load against %s\n", pipe.c_str()), false;
    const DWORD words = static_cast<DWORD>(memory.size());
    LARGE_INTEGER t0, t1, t2, t3;
    QueryPerformanceCounter(&t0);
    for (DWORD at = 0; at < words; at += kBlock)
        if (library.memRead(memory.data() + at, at, kBlock) != 0)
            return std::fprintf(stderr, "memRead failed at 0x%lX\n", at), false;
    QueryPerformanceCounter(&t1);
    written(false);
    for (DWORD at = 0; at < words; at += kBlock)
        if (library.memWrite(memory.data() + at, at, kBlock) != 0)
            return std::fprintf(stderr, "memWrite failed at 0x%lX\n", at), false;
    QueryPerformanceCounter(&t2);
    written(true);
    const BYTE value = 64;
    for (int i = 0; i < kCommands; ++i)
        if (library.mpuMessage(0x30, &value, 1) != 0)
            return false;
    QueryPerformanceCounter(&t3);
    f.read = Seconds(t0, t1);
    f.write = Seconds(t1, t2);
    f.command = Seconds(t2, t3) / kCommands;
    return true;
}

void PrintPath(const char* name, const Figures& f, const Figures& raw, DWORD words) {
    std::printf("%s\n", name);
    std::printf("  memRead  whole memory: %.3f s, %.0f words/s\n", f.read, words / f.read);
    std::printf("  memWrite whole memory: %.3f s, %.0f words/s\n", f.write, words / f.write);
    std::printf("  command round trip (mpuMessage, 1 byte): %.3f ms\n", 1000 * f.command);
    std::printf("  ratio to the raw pipe: memRead %.2f, memWrite %.2f, command %.2f\n", raw.read / f.read,
                raw.write / f.write, f.command / raw.command);
}

// Two cards, one offering data sections and one not (as an earlier card), measured in
// turn with the raw pipe, round by round, so all three meet the machine's load alike.
int Measure(DWORD pages, CCardProcess& shared, CCardProcess& framed, CRawPipe& raw) {
    const DWORD words = pages * 0x10000;
    const DWORD blocks = 2 * (words / kBlock) * kRounds;
    std::vector<WORD> memory(words);
    Figures section, pipe, rawPipe;
    double before = 0, afterFirst = 0, after = 0;
    const uint32_t sectionRequestsBefore = shared.SectionRequests();
    for (int round = 0; round < kRounds; ++round) {
        Figures f;
        const auto keepMemory = [&](bool done) {
            if (done)
                (round == 0 ? afterFirst : after) = MegaBytes(shared.Process());
            else if (round == 0)
                before = MegaBytes(shared.Process());
        };
        if (!MeasureLibrary(shared.Pipe(), memory, f, keepMemory))
            return 1;
        section.KeepBest(f);
        if (!MeasureLibrary(framed.Pipe(), memory, f, [](bool) {}))
            return 1;
        pipe.KeepBest(f);
        Figures r;
        if (!raw.Measure(words, r))
            return std::fprintf(stderr, "the raw pipe failed\n"), 1;
        rawPipe.KeepBest(r);
    }
    const uint32_t sectionRequests = shared.SectionRequests() - sectionRequestsBefore;
    std::printf("card memory: %lu words (%lu pages), blocks of 0x%X words, best of %d rounds\n", words, pages, kBlock,
                kRounds);
    std::printf("raw pipe, same frames: read %.0f words/s, write %.0f words/s, small round trip %.3f ms\n",
                words / rawPipe.read, words / rawPipe.write, 1000 * rawPipe.command);
    std::printf("block transfers with their data in the data section: %u (the rounds' reads and writes are %lu)\n",
                sectionRequests, blocks);
    PrintPath("path in use: block data in the data section, frames in its mailbox", section, rawPipe, words);
    PrintPath("card without data sections: all data in the frames on the pipe", pipe, rawPipe, words);
    std::printf("card memory (committed, the card giving sections): %.1f MB before the first writes, %.1f MB after "
                "them, %.1f MB after %d rounds of them (a connection each)\n",
                before, afterFirst, after, kRounds);
    return sectionRequests >= blocks ? 0 : 1;
}

} // namespace

int main(int argc, char** argv) {
    if (argc == 3 && std::strcmp(argv[1], "/RAW") == 0)
        return ServeRaw(argv[2]);
    const DWORD pages = argc > 1 ? std::strtoul(argv[1], nullptr, 10) : 64;
    if (pages < 1 || pages > 256)
        return std::fprintf(stderr, "usage: pendrel_bench.exe [pages 1-256]\n"), 2;
    const std::string prefix = "\\\\.\\pipe\\quadrel-bench-" + std::to_string(GetCurrentProcessId());
    CCardProcess shared, framed;
    if (!shared.Start(pages, prefix + "-sections", true) || !framed.Start(pages, prefix + "-frames", false))
        return 1;
    const std::string rawName = prefix + "-raw";
    std::string serve = "pendrel_bench.exe /RAW " + rawName;
    STARTUPINFOA startup{};
    startup.cb = sizeof(startup);
    PROCESS_INFORMATION server{};
    if (!CreateProcessA(nullptr, serve.data(), nullptr, nullptr, FALSE, 0, nullptr, nullptr, &startup, &server))
        return std::fprintf(stderr, "cannot start the raw pipe's end (error %lu)\n", GetLastError()), 1;
    int result = 1;
    {
        CRawPipe raw;
        if (raw.Open(rawName))
            result = Measure(pages, shared, framed, raw);
    }
    WaitForSingleObject(server.hProcess, 10000);
    CloseHandle(server.hThread);
    CloseHandle(server.hProcess);
    return result;
}

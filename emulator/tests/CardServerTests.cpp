// The virtual card on its pipe: in a thread of this process and as its own process.
#include <gtest/gtest.h>

#include <windows.h>

#include <algorithm>
#include <memory>
#include <string>
#include <thread>
#include <vector>

#include "BankFixture.h"
#include "CardClient.h"
#include "CardServer.h"
#include "PipeChannel.h"
#include "card/CardMemory.h"
#include "cardmodel/MemoryMap.h"

using namespace common;
using namespace card;
using namespace cardmodel;

namespace {

// The process id keeps test runs that go on at the same time from meeting on one pipe name.
std::string UniquePipe(const char* what) {
    return std::string("\\\\.\\pipe\\quadrel-card-tests-") + what + "-" + std::to_string(GetCurrentProcessId());
}

// A program started by a test; ended by force if the test stops before it does.
class CProgram {
public:
    // Taken by value because CreateProcessA wants a writable command line. The program is named
    // without a path, so Windows looks first in the directory of the test program.
    explicit CProgram(std::string command) {
        STARTUPINFOA startup{};
        startup.cb = sizeof(startup);
        started_ = CreateProcessA(nullptr, command.data(), nullptr, nullptr, FALSE, 0, nullptr, nullptr, &startup,
                                  &process_) != FALSE;
    }
    ~CProgram() {
        // Without a started process there are no handles to wait on or close.
        if (!started_)
            return;
        if (WaitForSingleObject(process_.hProcess, 0) != WAIT_OBJECT_0)
            TerminateProcess(process_.hProcess, 1);
        CloseHandle(process_.hThread);
        CloseHandle(process_.hProcess);
    }
    bool Started() const { return started_; }
    bool Ended(DWORD waitMs) const { return WaitForSingleObject(process_.hProcess, waitMs) == WAIT_OBJECT_0; }
    // The exit code once it ends (99 when it does not end within 10 s).
    DWORD ExitCode() const {
        DWORD code = 99;
        if (Ended(10000))
            GetExitCodeProcess(process_.hProcess, &code);
        return code;
    }

private:
    PROCESS_INFORMATION process_{};
    bool started_ = false;
};

// Opens the program's pipe once it serves; false when the program ended first.
bool OpenWhenServing(CCardClient& client, const std::string& pipe, const CProgram& program) {
    // The pause between attempts is a wait on the process itself, so a program that ends early is
    // noticed at once. 200 rounds of 50 ms allow it about 10 s to begin serving.
    for (int i = 0; i < 200; ++i) {
        if (client.Open(pipe))
            return true;
        if (program.Ended(50))
            return false;
    }
    return false;
}

// Runs card, server and client in this process. Members are destroyed in reverse order, so the
// client goes before the server and the server before the card it was given.
class CardOnPipe : public ::testing::Test {
protected:
    void SetUp() override {
        // The name of the running test goes into the pipe name, which gives each test its own
        // pipe.
        pipe_ = UniquePipe(::testing::UnitTest::GetInstance()->current_test_info()->name());
        ASSERT_TRUE(server_.Start(pipe_)) << GetLastError();
        ASSERT_TRUE(client_.Open(pipe_)) << GetLastError();
    }

    std::string pipe_;
    VirtualCard card_{2};
    CCardServer server_{card_};
    CCardClient client_;
};

} // namespace

TEST_F(CardOnPipe, InspectionReachesTheCardOverThePipe) {
    const std::vector<uint16_t> words(0x9000, 0x1234);  // more than one frame
    ASSERT_EQ(client_.Poke(0x10000, words), 0u);
    std::vector<uint16_t> back;
    ASSERT_EQ(client_.Peek(0x10000, 0x9000, back), 0u);
    EXPECT_EQ(back, words);
    // The card has 0x20000 words, so the second word asked for lies just past the end.
    EXPECT_EQ(client_.Peek(0x1FFFF, 2, back), kErrorInvalidParameter);

    CardSnapshot snapshot;
    ASSERT_EQ(client_.State(snapshot), 0u);
    EXPECT_EQ(snapshot.pages, 2u);
    EXPECT_EQ(client_.FailNext(kRequestPitch, 1, 21), 0u);
    EXPECT_EQ(client_.Reset(), 0u);
    std::vector<uint16_t> cleared;
    ASSERT_EQ(client_.Peek(0x10000, 4, cleared), 0u);
    EXPECT_EQ(cleared, std::vector<uint16_t>(4, 0));

    // The event must still be unset here, or the check after Stop would prove nothing. Asking for
    // a stop raises the event and is itself answered with 0. Ending the server is left to whoever
    // waits on the event.
    EXPECT_EQ(WaitForSingleObject(server_.StopRequested(), 0), static_cast<DWORD>(WAIT_TIMEOUT));
    EXPECT_EQ(client_.Stop(), 0u);
    EXPECT_EQ(WaitForSingleObject(server_.StopRequested(), 5000), static_cast<DWORD>(WAIT_OBJECT_0));
}

TEST_F(CardOnPipe, AFrameOfImpossibleLengthIsRefusedAndTheCardServesOn) {
    HANDLE raw = INVALID_HANDLE_VALUE;
    // All instances of the pipe may be taken for a moment. Another client can also be quicker
    // after the wait, so the open is tried again.
    for (int i = 0; i < 20 && raw == INVALID_HANDLE_VALUE; ++i) {
        raw = CreateFileA(pipe_.c_str(), GENERIC_READ | GENERIC_WRITE, 0, nullptr, OPEN_EXISTING, 0, nullptr);
        if (raw == INVALID_HANDLE_VALUE && GetLastError() == ERROR_PIPE_BUSY)
            WaitNamedPipeA(pipe_.c_str(), 500);
    }
    ASSERT_NE(raw, INVALID_HANDLE_VALUE);
    // Read with the lowest byte first, the first four bytes announce a frame of 0x7FFFFFFF bytes.
    const uint8_t garbage[] = {0xFF, 0xFF, 0xFF, 0x7F, 1, 2, 3, 4};
    DWORD done = 0;
    ASSERT_TRUE(WriteFile(raw, garbage, sizeof(garbage), &done, nullptr));
    uint8_t reply[8] = {};
    ASSERT_TRUE(ReadFile(raw, reply, sizeof(reply), &done, nullptr));
    ASSERT_EQ(done, 8u);
    // A reply frame starts with its length, which counts itself, and its status. A bare refusal is
    // therefore 8 bytes long.
    EXPECT_EQ(LoadU32(reply), 8u);
    EXPECT_EQ(LoadU32(reply + 4), kErrorInvalidData);
    EXPECT_FALSE(ReadFile(raw, reply, sizeof(reply), &done, nullptr));  // the card hung up
    CloseHandle(raw);

    std::vector<uint16_t> words;
    // The fixture's own connection was open all the while and is not affected.
    EXPECT_EQ(client_.Peek(0, 4, words), 0u);
}

TEST_F(CardOnPipe, RequestsSentTogetherAreAnsweredInTheirOrder) {
    ASSERT_EQ(client_.Poke(0x100, {11, 22, 33}), 0u);
    pendrel::CPipeChannel channel;
    ASSERT_TRUE(channel.Open(pipe_.c_str()));
    // The three requests go out as one run of bytes, with the addresses out of order so that
    // replies sorted by address would be noticed.
    Frame requests;
    for (uint32_t address : {0x102u, 0x100u, 0x101u}) {
        const Frame peek = MakeFrame(kInspectPeek, U32Fields({address, 1}));
        requests.insert(requests.end(), peek.begin(), peek.end());
    }
    const uint8_t* replies = nullptr;
    size_t size = 0;
    ASSERT_TRUE(channel.Transact(requests, 3, replies, size));
    std::vector<uint16_t> words;
    // Replies lie back to back as well, and the length at the head of each leads to the next.
    for (size_t at = 0; at < size;) {
        uint32_t status = 1;
        ByteReader body(nullptr, 0);
        const uint32_t length = LoadU32(replies + at);
        ASSERT_TRUE(SplitFrame(replies + at, length, status, body));
        EXPECT_EQ(status, 0u);
        uint16_t word = 0;
        ASSERT_TRUE(body.U16(word));
        words.push_back(word);
        at += length;
    }
    EXPECT_EQ(words, (std::vector<uint16_t>{33, 11, 22}));
}

TEST_F(CardOnPipe, ConnectionsFromManyThreadsShareOneCard) {
    std::vector<std::thread> threads;
    // Starts at 1 so that a thread which cannot open the pipe counts as failed. Each thread writes
    // its own element, so no lock is needed, and the checks wait until all are joined.
    std::vector<uint32_t> results(6, 1);
    for (uint32_t t = 0; t < results.size(); ++t)
        threads.emplace_back([&, t] {
            CCardClient client;
            if (!client.Open(pipe_))
                return;
            uint32_t status = 0;
            // Thread 2 in round 5 writes 0x0205 to 0x8205. Address and value both name thread and
            // round, so a mixed-up write would show. The loop ends at the first failure and keeps
            // its status.
            for (uint16_t i = 0; i < 20 && !status; ++i)
                status = client.Poke(0x8000 + t * 0x100 + i, {static_cast<uint16_t>(t << 8 | i)});
            results[t] = status;
        });
    for (std::thread& thread : threads)
        thread.join();
    for (uint32_t t = 0; t < results.size(); ++t) {
        EXPECT_EQ(results[t], 0u) << t;
        std::vector<uint16_t> words;
        ASSERT_EQ(client_.Peek(0x8000 + t * 0x100, 20, words), 0u);
        for (uint16_t i = 0; i < 20; ++i)
            EXPECT_EQ(words[i], t << 8 | i);
    }
}

// The fixture's server already holds the name, and the claim counts even against a second server
// in the same process.
TEST_F(CardOnPipe, OnlyOneCardServesAName) {
    VirtualCard other(1);
    CCardServer second(other);
    EXPECT_FALSE(second.Start(pipe_));
}

TEST(CardProgram, RunsAsItsOwnProcessUntilAskedToStop) {
    const std::string pipe = UniquePipe("program");
    const CProgram program("VirtualCard.exe /PAGES 3 /PIPE " + pipe + " /BANK C:\\banks\\start.94b");
    ASSERT_TRUE(program.Started()) << GetLastError();
    CCardClient client;
    ASSERT_TRUE(OpenWhenServing(client, pipe, program));
    CardSnapshot snapshot;
    ASSERT_EQ(client.State(snapshot), 0u);
    EXPECT_EQ(snapshot.pages, 3u);
    std::vector<uint16_t> sizeWord;
    // Two words into the map is the high half of the memory size, which equals the page count
    // given on the command line.
    ASSERT_EQ(client.Peek(snapshot.mapAddress + 2, 1, sizeWord), 0u);
    EXPECT_EQ(sizeWord[0], 3);
    EXPECT_EQ(client.Stop(), 0u);
    EXPECT_EQ(program.ExitCode(), 0u);
}

TEST(CardProgram, PlacesItsStartUpBankInSlot0) {
    const fixture::TempBankFile bank("quadrel-startup-" + std::to_string(GetCurrentProcessId()) + ".94b",
                                     fixture::SmallBank("GM GS", 0, {{0, 0}}));
    ASSERT_TRUE(bank.Written());
    const std::string pipe = UniquePipe("startup");
    // The path is quoted because the folder for temporary files may contain spaces.
    const CProgram program("VirtualCard.exe /PIPE " + pipe + " /BANK \"" + bank.Path() + "\"");
    ASSERT_TRUE(program.Started()) << GetLastError();
    CCardClient client;
    ASSERT_TRUE(OpenWhenServing(client, pipe, program));
    std::vector<uint16_t> slot0;
    // The first five words of the bank table are slot 0's name, two characters to a word and
    // filled up with spaces, and its priority. The test looks as soon as the pipe opens, so the
    // program must place the bank before it begins to serve.
    ASSERT_EQ(client.Peek(kMapAddress + kMapWords, 5, slot0), 0u);
    EXPECT_EQ(slot0, (std::vector<uint16_t>{'G' | 'M' << 8, ' ' | 'G' << 8, 'S' | ' ' << 8, ' ' | ' ' << 8, 0}));
    EXPECT_EQ(client.Stop(), 0u);
    EXPECT_EQ(program.ExitCode(), 0u);
}

TEST(CardProgram, RefusesABadCommandLine) {
    const CProgram program("VirtualCard.exe /PAGES 0");
    ASSERT_TRUE(program.Started());
    // 2 tells a refused command line from the 0 of a requested stop and from the 99 of a program
    // still running.
    EXPECT_EQ(program.ExitCode(), 2u);
}

namespace {

// The SIDs the access list of an object's security descriptor allows, in order.
std::vector<std::string> AllowedSids(PSECURITY_DESCRIPTOR descriptor) {
    // Returns account names without their domain. Whatever is not a plain list of allow entries
    // yields a text that cannot equal the expected names, so the comparison fails and shows the
    // reason.
    std::vector<std::string> sids;
    BOOL present = FALSE, defaulted = FALSE;
    PACL acl = nullptr;
    // A descriptor without an access list, or with a null one, grants access to everyone, so it
    // must not pass for an empty list.
    if (!GetSecurityDescriptorDacl(descriptor, &present, &acl, &defaulted) || !present || !acl)
        return {"no access list"};
    for (DWORD i = 0; i < acl->AceCount; ++i) {
        void* ace = nullptr;
        if (!GetAce(acl, i, &ace) || static_cast<ACE_HEADER*>(ace)->AceType != ACCESS_ALLOWED_ACE_TYPE)
            return {"not an allow entry"};
        // The SID is stored inside the entry itself, beginning at this field.
        const PSID sid = &static_cast<ACCESS_ALLOWED_ACE*>(ace)->SidStart;
        char name[256] = {}, domain[256] = {};
        DWORD nameSize = sizeof(name), domainSize = sizeof(domain);
        SID_NAME_USE use;
        sids.push_back(LookupAccountSidA(nullptr, sid, name, &nameSize, domain, &domainSize, &use) ? name : "?");
    }
    return sids;
}

std::string CurrentUser() {
    char name[256] = {};
    DWORD size = sizeof(name);
    return GetUserNameA(name, &size) ? name : "";
}

} // namespace

TEST(CardServer, ThePipeAndItsClaimAreTheUsersAndSystemsAlone) {
    VirtualCard card(1);
    CCardServer server(card);
    const std::string pipe = UniquePipe("security");
    ASSERT_TRUE(server.Start(pipe)) << GetLastError();
    // READ_CONTROL is what allows the access list to be read through this handle.
    const HANDLE client = CreateFileA(pipe.c_str(), GENERIC_READ | GENERIC_WRITE | READ_CONTROL, 0, nullptr,
                                      OPEN_EXISTING, 0, nullptr);
    ASSERT_NE(client, INVALID_HANDLE_VALUE) << GetLastError();
    std::vector<BYTE> descriptor(4096);
    DWORD needed = 0;
    ASSERT_TRUE(GetKernelObjectSecurity(client, DACL_SECURITY_INFORMATION, descriptor.data(),
                                        static_cast<DWORD>(descriptor.size()), &needed))
        << GetLastError();
    EXPECT_EQ(AllowedSids(descriptor.data()), (std::vector<std::string>{CurrentUser(), "SYSTEM"}));
    CloseHandle(client);

    std::string claim = "quadrel-virtual-card:" + pipe;
    for (char& c : claim)
        if (c == '\\')
            c = '/';
    const HANDLE mutex = OpenMutexA(READ_CONTROL, FALSE, claim.c_str());
    ASSERT_NE(mutex, nullptr) << GetLastError();
    ASSERT_TRUE(GetKernelObjectSecurity(mutex, DACL_SECURITY_INFORMATION, descriptor.data(),
                                        static_cast<DWORD>(descriptor.size()), &needed));
    EXPECT_EQ(AllowedSids(descriptor.data()), (std::vector<std::string>{CurrentUser(), "SYSTEM"}));
    CloseHandle(mutex);
}

TEST(CardServer, ClientsBeyondTheInstanceLimitWaitTheirTurn) {
    VirtualCard card(1);
    CCardServer server(card);
    const std::string pipe = UniquePipe("limit");
    ASSERT_TRUE(server.Start(pipe)) << GetLastError();
    std::vector<std::unique_ptr<CCardClient>> clients;
    // The clients are kept in the vector, since each holds its pipe instance until it is
    // destroyed.
    for (DWORD i = 0; i < kMaxConnections; ++i) {
        clients.push_back(std::make_unique<CCardClient>());
        ASSERT_TRUE(clients.back()->Open(pipe)) << i << " " << GetLastError();
    }
    // Every instance is taken: one more cannot open until a client goes.
    const HANDLE refused = CreateFileA(pipe.c_str(), GENERIC_READ | GENERIC_WRITE, 0, nullptr, OPEN_EXISTING, 0, nullptr);
    // CreateFileA reports a busy pipe at once, which makes the limit visible without waiting.
    EXPECT_EQ(refused, INVALID_HANDLE_VALUE);
    EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_PIPE_BUSY));
    if (refused != INVALID_HANDLE_VALUE)
        CloseHandle(refused);
    // Frees one instance. The late client must then get in, even if the server needs a moment
    // before it offers that instance again.
    clients.front().reset();
    CCardClient late;
    ASSERT_TRUE(late.Open(pipe)) << GetLastError();
    CardSnapshot snapshot;
    EXPECT_EQ(late.State(snapshot), 0u);
    EXPECT_EQ(snapshot.pages, 1u);
}

TEST(CardServer, ClientsThatComeAndGoAtOnceAllFindTheCard) {
    // Short-lived clients from several threads: one that ends while the server hands its
    // connection over must not leave a moment with no instance to open.
    VirtualCard card(1);
    CCardServer server(card);
    const std::string pipe = UniquePipe("come-and-go");
    ASSERT_TRUE(server.Start(pipe)) << GetLastError();
    // 1200 connections in all, up to eight of them at a time.
    constexpr int kThreads = 8, kRounds = 150;
    std::vector<int> failures(kThreads, 0);
    std::vector<std::thread> threads;
    for (int t = 0; t < kThreads; ++t)
        threads.emplace_back([&, t] {
            for (int round = 0; round < kRounds; ++round) {
                CCardClient client;
                CardSnapshot snapshot;
                // A round counts one failure at most, because State is not asked when Open fails.
                // The client is destroyed at the end of the round, which closes its connection.
                if (!client.Open(pipe) || client.State(snapshot) != 0)
                    ++failures[t];
            }
        });
    for (std::thread& thread : threads)
        thread.join();
    EXPECT_EQ(failures, std::vector<int>(kThreads, 0));
}

TEST(CardServer, AConnectionsDataSectionIsItsOwnAndTheUsersAlone) {
    VirtualCard card(2);
    CCardServer server(card);
    const std::string pipe = UniquePipe("sections");
    ASSERT_TRUE(server.Start(pipe)) << GetLastError();
    pendrel::CPipeChannel first, second;
    ASSERT_TRUE(first.Open(pipe.c_str()));
    ASSERT_TRUE(second.Open(pipe.c_str()));
    // Opening a connection creates no section; it exists once ShareDataSection has succeeded.
    EXPECT_EQ(first.Section(), nullptr);
    ASSERT_TRUE(first.ShareDataSection()) << GetLastError();
    ASSERT_TRUE(second.ShareDataSection()) << GetLastError();
    ASSERT_NE(first.Section(), nullptr);
    EXPECT_EQ(first.Section()->size, kDataSectionBytes);

    // A block written through the first connection's section reaches the card, and the
    // second connection's section does not see it.
    std::vector<uint16_t> words(kMaxBlockWords);
    for (size_t i = 0; i < words.size(); ++i)
        words[i] = static_cast<uint16_t>(i * 7 + 1);
    // Requests name host memory by 32-bit addresses. This host turns them straight into pointers
    // of this process, so the test needs its buffers to lie where 32 bits can reach.
    class Host : public HostMemory {
    public:
        uint8_t* At(uint32_t address, size_t) override { return reinterpret_cast<uint8_t*>(uintptr_t(address)); }
    } host;
    // Page 1, offset 0 is the card address 0x10000 read back below.
    const RequestBuffer input = BuildWriteBlock(1, 0, static_cast<uint16_t>(kMaxBlockWords),
                                                static_cast<uint32_t>(reinterpret_cast<uintptr_t>(words.data())));
    Frame request, reply;
    // Passing the section lets the encoder put the block there instead of in the frame. The
    // decoder has to be given the same one.
    ASSERT_EQ(EncodeDriverRequest(kRequestWriteBlock, input.data(), input.size(), host, request, first.Section()), 0u);
    ASSERT_TRUE(first.Transact(request, reply));
    EXPECT_EQ(DecodeDriverReply(kRequestWriteBlock, input.data(), reply.data(), reply.size(), host, first.Section()), 0u);
    std::vector<uint16_t> onCard(kMaxBlockWords);
    ASSERT_TRUE(card.ReadWords(0x10000, kMaxBlockWords, onCard.data()));
    EXPECT_EQ(onCard, words);
    // The words would look the same if they had come through the pipe; this count shows that the
    // section was used.
    EXPECT_EQ(card.SectionRequests(), 1u);
    const uint8_t* other = second.Section()->data;
    EXPECT_TRUE(std::all_of(other, other + kDataSectionBytes, [](uint8_t b) { return b == 0; }));

    // What the card hands over (the section and its mailbox's three events) is this user's
    // and SYSTEM's alone; the request takes no body.
    std::vector<uint8_t> handed;
    ASSERT_EQ(first.Call(kRequestDataSection, {}, &handed), 0u);
    // Five 32-bit fields: the section's handle, its size at byte 4, and the three event handles at
    // 8, 12 and 16. The client lives in this process, so the handles can be used here directly.
    ASSERT_EQ(handed.size(), 20u);
    EXPECT_EQ(LoadU32(handed.data() + 4), kSectionBytes);
    for (size_t at : {0, 8, 12, 16}) {
        fw::CHandle object;
        // The copy asks for READ_CONTROL alone, which is enough to read the access list.
        ASSERT_TRUE(DuplicateHandle(GetCurrentProcess(), reinterpret_cast<HANDLE>(uintptr_t(LoadU32(handed.data() + at))),
                                    GetCurrentProcess(), object.Receive(), READ_CONTROL, FALSE, 0))
            << at << ": " << GetLastError();
        std::vector<BYTE> descriptor(4096);
        DWORD needed = 0;
        ASSERT_TRUE(GetKernelObjectSecurity(object.Get(), DACL_SECURITY_INFORMATION, descriptor.data(),
                                            static_cast<DWORD>(descriptor.size()), &needed))
            << GetLastError();
        EXPECT_EQ(AllowedSids(descriptor.data()), (std::vector<std::string>{CurrentUser(), "SYSTEM"})) << at;
    }
    EXPECT_EQ(first.Call(kRequestDataSection, U32Fields({0})), kErrorInvalidParameter);
}

// The section's mailbox as the card in this process handed it to a connection: the test
// puts frames there itself and signals, as a client would.
class CMailbox {
public:
    // Asks the connection for its section once more and keeps its own copies of the handles. The
    // card must hand out the section the channel already uses, or the channel's frames would not
    // appear in this view.
    bool Take(pendrel::CPipeChannel& channel) {
        std::vector<uint8_t> handed;
        if (channel.Call(kRequestDataSection, {}, &handed) != 0 || handed.size() != 20)
            return false;
        const auto take = [&](size_t at, fw::CHandle& into) {
            return DuplicateHandle(GetCurrentProcess(), reinterpret_cast<HANDLE>(uintptr_t(LoadU32(handed.data() + at))),
                                   GetCurrentProcess(), into.Receive(), 0, FALSE, DUPLICATE_SAME_ACCESS) != FALSE;
        };
        if (!take(0, mapping_) || !take(8, requested_) || !take(12, replied_) || !take(16, ended_))
            return false;
        view_.Attach(MapViewOfFile(mapping_.Get(), FILE_MAP_READ | FILE_MAP_WRITE, 0, 0, kSectionBytes));
        return bool(view_);
    }
    // The mailbox follows the data area: a 32-bit total length, then the frames from byte 4 on.
    uint8_t* Box() { return static_cast<uint8_t*>(view_.Get()) + kDataSectionBytes; }
    // Stores `frames` under the length `stored`, signals, and returns the statuses of the
    // reply frames (empty when the card does not answer within 5 s or its reply is malformed).
    std::vector<uint32_t> Ask(const Frame& frames, uint32_t stored) {
        // Length and frames must be in place before the event is set, as the card may read them at
        // once. The stored length is separate from the size of the frames so that a test can give
        // a wrong one.
        StoreU32(Box(), stored);
        std::copy(frames.begin(), frames.end(), Box() + 4);
        SetEvent(requested_.Get());
        if (WaitForSingleObject(replied_.Get(), 5000) != WAIT_OBJECT_0)
            return {};
        return Statuses();
    }
    std::vector<uint32_t> Statuses() {
        std::vector<uint32_t> statuses;
        const uint32_t size = LoadU32(Box());
        for (uint32_t at = 0; size <= kMailboxBytes && size - at >= 8; at += LoadU32(Box() + 4 + at)) {
            // Lengths count the 8-byte header, so a smaller one is malformed, and a length of 0
            // would keep the loop on the same spot for ever.
            if (LoadU32(Box() + 4 + at) < 8)
                return {};
            statuses.push_back(LoadU32(Box() + 8 + at));
        }
        return statuses;
    }
    HANDLE Ended() const { return ended_.Get(); }

private:
    fw::CHandle mapping_, requested_, replied_, ended_;
    fw::CMappedView view_;
};

Frame Frames(std::initializer_list<Frame> frames) {
    Frame joined;
    for (const Frame& frame : frames)
        joined.insert(joined.end(), frame.begin(), frame.end());
    return joined;
}

TEST(CardServer, FramesTravelThroughTheMailboxOnceTheSectionIsShared) {
    VirtualCard card(2);
    CCardServer server(card);
    const std::string pipe = UniquePipe("mailbox");
    ASSERT_TRUE(server.Start(pipe)) << GetLastError();
    pendrel::CPipeChannel channel;
    ASSERT_TRUE(channel.Open(pipe.c_str()));
    ASSERT_TRUE(channel.ShareDataSection()) << GetLastError();
    CMailbox mailbox;
    ASSERT_TRUE(mailbox.Take(channel));

    // The channel's request and the card's reply both lie in the mailbox afterwards.
    const uint16_t word = 0x5A17;
    ASSERT_TRUE(card.WriteWords(0x100, 1, &word));
    std::vector<uint8_t> peeked;
    ASSERT_EQ(channel.Call(kInspectPeek, U32Fields({0x100, 1}), &peeked), 0u);
    ASSERT_EQ(peeked.size(), 2u);
    EXPECT_EQ(LoadU16(peeked.data()), word);
    // The reply is an 8-byte header and one word. That word lies at byte 12, behind the total
    // length and the header.
    EXPECT_EQ(LoadU32(mailbox.Box()), 8u + 2);
    EXPECT_EQ(LoadU16(mailbox.Box() + 4 + 8), word);

    // What the card takes from the mailbox is bounded like a pipe's frames; replies that
    // would overrun the mailbox are refused, one refusal per request.
    const Frame peek = MakeFrame(kInspectPeek, U32Fields({0, 1}));
    const Frame bigPeek = MakeFrame(kInspectPeek, U32Fields({0, kMaxBlockWords}));
    // One byte is missing while the length in the frame still counts it.
    Frame cut = peek;
    cut.pop_back();
    struct Case { const char* name; Frame frames; uint32_t stored; std::vector<uint32_t> statuses; };
    // When the framing itself is wrong, the card cannot tell how many requests there were and
    // gives a single refusal. Three big peeks are well formed, so each gets its own, although two
    // of them would have fitted.
    const Case cases[] = {
        {"two requests", Frames({peek, peek}), 2 * uint32_t(peek.size()), {0, 0}},
        {"two replies that fill it", Frames({bigPeek, bigPeek}), 2 * uint32_t(bigPeek.size()), {0, 0}},
        {"a length beyond the mailbox", peek, kMailboxBytes + 1, {kErrorInvalidData}},
        {"a frame cut short", cut, uint32_t(cut.size()), {kErrorInvalidData}},
        {"a frame length below its header", Frames({U32Fields({4, 0})}), 8, {kErrorInvalidData}},
        {"replies that would not fit", Frames({bigPeek, bigPeek, bigPeek}), 3 * uint32_t(bigPeek.size()),
         {kErrorInvalidParameter, kErrorInvalidParameter, kErrorInvalidParameter}},
    };
    // Unlike an impossible length on the pipe, a malformed mailbox does not end the connection:
    // all cases use the same one.
    for (const Case& c : cases)
        EXPECT_EQ(mailbox.Ask(c.frames, c.stored), c.statuses) << c.name;
    ASSERT_EQ(channel.Call(kInspectPeek, U32Fields({0x100, 1}), &peeked), 0u);  // and serves on

    // When the card ends the connection, a client waiting on the mailbox hears of it.
    server.Stop();
    // A wait of 0 ms demands that the event is already set when Stop returns.
    EXPECT_EQ(WaitForSingleObject(mailbox.Ended(), 0), WAIT_OBJECT_0);
    EXPECT_NE(channel.Call(kInspectPeek, U32Fields({0x100, 1})), 0u);
}

TEST(CardServer, ACardWithoutDataSectionsAnswersAsAnEarlierCard) {
    VirtualCard card(1);
    CCardServer server(card);
    // Switched off before the server starts, so that no connection is ever offered a section.
    server.OfferDataSections(false);
    const std::string pipe = UniquePipe("no-sections");
    ASSERT_TRUE(server.Start(pipe)) << GetLastError();
    pendrel::CPipeChannel channel;
    ASSERT_TRUE(channel.Open(pipe.c_str()));
    // The refusal is an ordinary answer: the channel has no section, but the connection stays
    // open.
    EXPECT_FALSE(channel.ShareDataSection());
    EXPECT_EQ(channel.Section(), nullptr);
    EXPECT_EQ(channel.Call(kRequestDataSection, {}), kErrorInvalidFunction);
    // A request that claims to have its data in a section gets the same answer as the request for
    // the section itself.
    EXPECT_EQ(channel.Call(kRequestInSection, U32Fields({kRequestGetMapAddress, 4, 0, 4, 0})), kErrorInvalidFunction);
    std::vector<uint8_t> map;
    EXPECT_EQ(channel.Call(kInspectPeek, U32Fields({kMapAddress, 1}), &map), 0u);  // and serves on
}

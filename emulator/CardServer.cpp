#include "CardServer.h"

#include <fw/Security.h>

#include <memory>
#include <utility>

namespace card {

using namespace cardmodel;

namespace {

struct ConnectionStart {
    CCardServer* server;
    HANDLE pipe;
    uint32_t connection;
};

#ifndef PIPE_REJECT_REMOTE_CLIENTS
#define PIPE_REJECT_REMOTE_CLIENTS 0x00000008
#endif

} // namespace

bool CCardServer::Start(const std::string& pipeName) {
    if (acceptThread_)
        return false;
    pipeName_ = pipeName;
    // Wine does not refuse a second first instance, so a named mutex claims the name.
    std::string claim = "quadrel-virtual-card:" + pipeName;
    for (char& c : claim)
        if (c == '\\')
            c = '/';
    // The claim and every pipe instance are this user's and SYSTEM's alone.
    fw::COwnerOnlySecurity claimSecurity;
    if (!claimSecurity.Build(MUTEX_ALL_ACCESS) || !pipeSecurity_.Build(FILE_ALL_ACCESS) ||
        !sectionSecurity_.Build(SECTION_ALL_ACCESS) || !eventSecurity_.Build(EVENT_ALL_ACCESS)) {
        SetLastError(ERROR_ACCESS_DENIED);
        return false;
    }
    nameClaim_.Attach(CreateMutexA(claimSecurity.Attributes(), FALSE, claim.c_str()));
    if (!nameClaim_ || GetLastError() == ERROR_ALREADY_EXISTS) {
        nameClaim_.Close();
        SetLastError(ERROR_PIPE_BUSY);
        return false;
    }
    stopping_.Attach(CreateEventA(nullptr, TRUE, FALSE, nullptr));
    stopRequested_.Attach(CreateEventA(nullptr, TRUE, FALSE, nullptr));
    // The first instance exists before Start returns, so clients can open it at once.
    if (stopping_ && stopRequested_)
        nextInstance_ = CreateInstance(true);
    if (nextInstance_ != INVALID_HANDLE_VALUE)
        acceptThread_.Attach(CreateThread(nullptr, 0, AcceptThread, this, 0, nullptr));
    if (acceptThread_)
        return true;
    const DWORD error = GetLastError();
    if (nextInstance_ != INVALID_HANDLE_VALUE)
        CloseHandle(std::exchange(nextInstance_, INVALID_HANDLE_VALUE));
    nameClaim_.Close();
    SetLastError(error);
    return false;
}

void CCardServer::Stop() {
    if (!acceptThread_)
        return;
    SetEvent(stopping_.Get());
    WaitForSingleObject(acceptThread_.Get(), INFINITE);
    acceptThread_.Close();
    std::vector<fw::CHandle> connections;
    {
        std::lock_guard<std::mutex> lock(threadsMutex_);
        connections.swap(connections_);
    }
    for (fw::CHandle& thread : connections)
        WaitForSingleObject(thread.Get(), INFINITE);
    nameClaim_.Close();
}

HANDLE CCardServer::CreateInstance(bool first) {
    const DWORD open = PIPE_ACCESS_DUPLEX | FILE_FLAG_OVERLAPPED | (first ? FILE_FLAG_FIRST_PIPE_INSTANCE : 0);
    return CreateNamedPipeA(pipeName_.c_str(), open,
                            PIPE_TYPE_BYTE | PIPE_READMODE_BYTE | PIPE_WAIT | PIPE_REJECT_REMOTE_CLIENTS,
                            kMaxConnections, kMaxFrameBytes, kMaxFrameBytes, 0, pipeSecurity_.Attributes());
}

HANDLE CCardServer::NextInstance() {
    constexpr DWORD kRetryMilliseconds = 50;
    for (;;) {
        const HANDLE instance = CreateInstance(false);
        if (instance != INVALID_HANDLE_VALUE || GetLastError() != ERROR_PIPE_BUSY ||
            WaitForSingleObject(stopping_.Get(), kRetryMilliseconds) == WAIT_OBJECT_0)
            return instance;
    }
}

DWORD WINAPI CCardServer::AcceptThread(void* self) {
    try {
        static_cast<CCardServer*>(self)->Accept();
    } catch (...) {
    }
    return 0;
}

void CCardServer::Accept() {
    fw::CHandle connected(CreateEventA(nullptr, TRUE, FALSE, nullptr));
    while (connected && nextInstance_ != INVALID_HANDLE_VALUE) {
        HANDLE pipe = std::exchange(nextInstance_, INVALID_HANDLE_VALUE);
        OVERLAPPED overlapped{};
        overlapped.hEvent = connected.Get();
        ResetEvent(connected.Get());
        bool ok = ConnectNamedPipe(pipe, &overlapped) != FALSE || GetLastError() == ERROR_PIPE_CONNECTED;
        if (!ok && GetLastError() == ERROR_IO_PENDING) {
            const HANDLE waits[] = {connected.Get(), stopping_.Get()};
            if (WaitForMultipleObjects(2, waits, FALSE, INFINITE) != WAIT_OBJECT_0) {
                CancelIo(pipe);
                DWORD ignored = 0;
                GetOverlappedResult(pipe, &overlapped, &ignored, TRUE);
                CloseHandle(pipe);
                return;
            }
            DWORD ignored = 0;
            ok = GetOverlappedResult(pipe, &overlapped, &ignored, FALSE) != FALSE;
        }
        if (WaitForSingleObject(stopping_.Get(), 0) == WAIT_OBJECT_0) {
            CloseHandle(pipe);
            return;
        }
        // The next instance listens before this connection is handed over: a client that
        // ends at once would otherwise leave a moment with no instance at all, and an open
        // then fails as if there were no card. At the limit the next instance waits, once
        // this connection is served, for one to end.
        const HANDLE next = CreateInstance(false);
        if (ok)
            StartConnection(pipe);
        else
            CloseHandle(pipe);
        nextInstance_ = next != INVALID_HANDLE_VALUE ? next : NextInstance();
    }
}

void CCardServer::StartConnection(HANDLE pipe) {
    auto start = std::make_unique<ConnectionStart>(ConnectionStart{this, pipe, ++lastConnection_});
    HANDLE thread = CreateThread(nullptr, 0, ConnectionThread, start.get(), 0, nullptr);
    if (!thread) {
        CloseHandle(pipe);
        return;
    }
    start.release();
    std::lock_guard<std::mutex> lock(threadsMutex_);
    // Forget connections that have ended.
    for (size_t i = connections_.size(); i-- > 0;)
        if (WaitForSingleObject(connections_[i].Get(), 0) == WAIT_OBJECT_0)
            connections_.erase(connections_.begin() + i);
    connections_.emplace_back(thread);
}

DWORD WINAPI CCardServer::ConnectionThread(void* param) {
    std::unique_ptr<ConnectionStart> start(static_cast<ConnectionStart*>(param));
    try {
        start->server->Serve(start->pipe, start->connection);
    } catch (...) {
    }
    try {
        start->server->card_.EndConnection(start->connection);
    } catch (...) {
    }
    DisconnectNamedPipe(start->pipe);
    CloseHandle(start->pipe);
    return 0;
}

// One overlapped read or write of up to `size` bytes; `moved` says how many went. False
// when the server stops or the client goes.
bool CCardServer::Transfer(HANDLE pipe, HANDLE done, bool write, uint8_t* data, size_t size, DWORD& moved,
                           Section* section, uint32_t connection) {
    OVERLAPPED overlapped{};
    overlapped.hEvent = done;
    moved = 0;
    const DWORD chunk = static_cast<DWORD>(size);
    const BOOL ok = write ? WriteFile(pipe, data, chunk, nullptr, &overlapped)
                          : ReadFile(pipe, data, chunk, nullptr, &overlapped);
    if (!ok && GetLastError() != ERROR_IO_PENDING)
        return false;
    // Done at once (the usual case: the request is there, the reply fits): no wait.
    if (ok)
        return GetOverlappedResult(pipe, &overlapped, &moved, FALSE) && moved != 0;
    for (;;) {
        const HANDLE waits[] = {done, stopping_.Get(), section ? section->requested.Get() : nullptr};
        const DWORD count = waits[2] ? 3 : 2;
        const DWORD woken = WaitForMultipleObjects(count, waits, FALSE, INFINITE);
        if (woken == WAIT_OBJECT_0)
            break;
        if (woken == WAIT_OBJECT_0 + 2) {
            // The client's frames in the mailbox; this read goes on waiting.
            ServeMailbox(*section, connection);
            continue;
        }
        CancelIo(pipe);
        GetOverlappedResult(pipe, &overlapped, &moved, TRUE);
        return false;
    }
    return GetOverlappedResult(pipe, &overlapped, &moved, FALSE) && moved != 0;
}

bool CCardServer::WriteAll(HANDLE pipe, HANDLE done, Frame& frame) {
    for (size_t at = 0; at < frame.size();) {
        DWORD moved = 0;
        if (!Transfer(pipe, done, true, frame.data() + at, frame.size() - at, moved))
            return false;
        at += moved;
    }
    return true;
}

// The reply names the section's handle and its events' in this process: the client
// duplicates them into its own from the process the system names as the pipe's server (it
// must hold that right on the card's process, as its own user does), so neither end ever
// acts on a value of its own handle table that the other end sent.
Frame CCardServer::ShareSection(size_t frameBytes, Section& section) {
    if (frameBytes != kFrameHeaderBytes)
        return MakeFrame(kErrorInvalidParameter, nullptr, 0);
    if (!section.view) {
        SECURITY_ATTRIBUTES* events = eventSecurity_.Attributes();
        section.mapping.Attach(CreateFileMappingA(INVALID_HANDLE_VALUE, sectionSecurity_.Attributes(), PAGE_READWRITE,
                                                  0, kSectionBytes, nullptr));
        section.requested.Attach(CreateEventA(events, FALSE, FALSE, nullptr));
        section.replied.Attach(CreateEventA(events, FALSE, FALSE, nullptr));
        section.ended.Attach(CreateEventA(events, TRUE, FALSE, nullptr));
        if (section.mapping && section.requested && section.replied && section.ended)
            section.view.Attach(MapViewOfFile(section.mapping.Get(), FILE_MAP_WRITE, 0, 0, kSectionBytes));
        if (!section.view) {
            const DWORD error = GetLastError();
            section.mapping.Close();
            section.requested.Close();
            section.replied.Close();
            section.ended.Close();
            return MakeFrame(error ? error : kErrorGenFailure, nullptr, 0);
        }
        section.shared = {static_cast<uint8_t*>(section.view.Get()), kDataSectionBytes};
    }
    const auto value = [](const fw::CHandle& h) { return static_cast<uint32_t>(reinterpret_cast<uintptr_t>(h.Get())); };
    return MakeFrame(0, common::U32Fields({value(section.mapping), kSectionBytes, value(section.requested),
                                           value(section.replied), value(section.ended)}));
}

Frame CCardServer::Answer(const uint8_t* frame, uint32_t length, uint32_t connection, Section& section) {
    if (offerSections_ && common::LoadU32(frame + 4) == kRequestDataSection)
        return ShareSection(length, section);
    return card_.Serve(frame, length, connection, section.view ? &section.shared : nullptr);
}

// Serves the frames the client put in the mailbox, in order, and puts their replies there.
// Malformed frames are answered with one refusal; replies that would not fit, with a
// refusal each (a client sends no more requests at once than the mailbox holds replies).
void CCardServer::ServeMailbox(Section& section, uint32_t connection) {
    Frame& requests = section.requests;
    Frame& replies = section.replies;
    requests.resize(kMailboxBytes);
    replies.clear();
    size_t size = 0, at = 0, count = 0;
    const bool whole = TakeFromMailbox(section.shared.data, requests.data(), size) &&
                       CountWholeFrames(requests.data(), size, size, at, count) && at == size;
    for (size_t used = 0; whole && used < size;) {
        const uint32_t length = common::LoadU32(requests.data() + used);
        const Frame reply = Answer(requests.data() + used, length, connection, section);
        replies.insert(replies.end(), reply.begin(), reply.end());
        used += length;
    }
    if (!whole)
        replies = MakeFrame(kErrorInvalidData, nullptr, 0);
    else if (replies.size() > kMailboxBytes) {
        replies.clear();
        const Frame refusal = MakeFrame(kErrorInvalidParameter, nullptr, 0);
        for (size_t i = 0; i < count; ++i)
            replies.insert(replies.end(), refusal.begin(), refusal.end());
    }
    PutInMailbox(section.shared.data, replies.data(), replies.size());
    SetEvent(section.replied.Get());
    if (card_.StopRequested())
        SetEvent(stopRequested_.Get());
}

// Reads what the client sent, as much as is there, and answers each whole frame in it.
void CCardServer::Serve(HANDLE pipe, uint32_t connection) {
    fw::CHandle done(CreateEventA(nullptr, FALSE, FALSE, nullptr));
    if (!done)
        return;
    Section section;
    std::vector<uint8_t> pending;
    std::vector<uint8_t> chunk(kMaxFrameBytes);
    // The replies to the frames of one read go out in one write: a client that sent
    // several requests at once finds their answers together.
    Frame replies;
    for (;;) {
        DWORD got = 0;
        if (!Transfer(pipe, done.Get(), false, chunk.data(), chunk.size(), got, &section, connection))
            return;
        // Whole frames are served from what was read; only a partial one waits in
        // `pending` for the rest.
        const bool fresh = pending.empty();
        if (!fresh)
            pending.insert(pending.end(), chunk.begin(), chunk.begin() + got);
        const uint8_t* data = fresh ? chunk.data() : pending.data();
        const size_t size = fresh ? got : pending.size();
        size_t used = 0;
        while (size - used >= 4) {
            const uint32_t length = common::LoadU32(data + used);
            if (length < kFrameHeaderBytes || length > kMaxFrameBytes) {
                // No way to find the next frame: refuse this one and end the connection.
                const Frame refusal = MakeFrame(kErrorInvalidData, nullptr, 0);
                replies.insert(replies.end(), refusal.begin(), refusal.end());
                WriteAll(pipe, done.Get(), replies);
                FlushFileBuffers(pipe);
                return;
            }
            if (size - used < length)
                break;
            Frame reply = Answer(data + used, length, connection, section);
            used += length;
            if (replies.empty())
                replies.swap(reply);
            else
                replies.insert(replies.end(), reply.begin(), reply.end());
            const bool stop = card_.StopRequested();
            if (stop || replies.size() >= kMaxFrameBytes) {
                if (!WriteAll(pipe, done.Get(), replies))
                    return;
                replies.clear();
            }
            if (stop) {
                // Let the client read its answer before the pipe goes away.
                FlushFileBuffers(pipe);
                SetEvent(stopRequested_.Get());
            }
        }
        if (!replies.empty()) {
            if (!WriteAll(pipe, done.Get(), replies))
                return;
            replies.clear();
        }
        if (fresh)
            pending.assign(data + used, data + size);
        else
            pending.erase(pending.begin(), pending.begin() + used);
    }
}

} // namespace card

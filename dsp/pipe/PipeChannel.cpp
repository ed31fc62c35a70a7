#include "PipeChannel.h"

#include <algorithm>

using namespace common;

using namespace cardmodel;

namespace pendrel {

namespace {

// A busy pipe is waited for up to this long in all, this long at a time.
constexpr DWORD kBusyTotalMs = 10000;
constexpr DWORD kBusyWaitMs = 500;

bool WriteAll(HANDLE pipe, const uint8_t* data, size_t size) {
    while (size) {
        DWORD done = 0;
        if (!WriteFile(pipe, data, static_cast<DWORD>(size), &done, nullptr))
            return false;
        data += done;
        size -= done;
    }
    return true;
}

bool ReadAll(HANDLE pipe, uint8_t* data, size_t size) {
    while (size) {
        DWORD done = 0;
        if (!ReadFile(pipe, data, static_cast<DWORD>(size), &done, nullptr))
            return false;
        if (done == 0) {
            SetLastError(ERROR_BROKEN_PIPE);
            return false;
        }
        data += done;
        size -= done;
    }
    return true;
}

using ServerProcessId = BOOL(WINAPI*)(HANDLE, ULONG*);

} // namespace

std::string CardPipeName() {
    char name[MAX_PATH];
    const DWORD n = GetEnvironmentVariableA(kCardPipeVariable, name, sizeof(name));
    return n > 0 && n < sizeof(name) ? std::string(name, n) : std::string(kDefaultCardPipe);
}

bool CPipeChannel::Open(const char* name) {
    const DWORD start = GetTickCount();
    for (;;) {
        pipe_.Attach(CreateFileA(name, GENERIC_READ | GENERIC_WRITE, 0, nullptr, OPEN_EXISTING, 0, nullptr));
        if (pipe_.IsValid())
            return true;
        if (GetLastError() != ERROR_PIPE_BUSY || GetTickCount() - start >= kBusyTotalMs)
            return false;
        // The wait can end at once and the open still find the pipe busy: another client
        // took the free instance first, or the server has not begun listening on it. The
        // open is tried again after a pause, until the time is up, not a number of times.
        if (WaitNamedPipeA(name, kBusyWaitMs))
            Sleep(1);
        else if (GetLastError() != ERROR_SEM_TIMEOUT)
            return false;
    }
}

bool CPipeChannel::Close() {
    view_.Close();
    mapping_.Close();
    for (fw::CHandle* handle : {&requested_, &replied_, &ended_, &card_})
        handle->Close();
    return pipe_.Close();
}

bool CPipeChannel::ShareDataSection() {
    std::vector<uint8_t> reply;
    if (Call(kRequestDataSection, {}, &reply) != 0)
        return false;
    ByteReader in(reply.data(), reply.size());
    uint32_t handles[5] = {};
    for (uint32_t& handle : handles)
        if (!in.U32(handle))
            return false;
    if (!in.AtEnd() || handles[1] != kSectionBytes)
        return false;
    // The section and events are taken from the process the system names as the pipe's
    // server, never from one the reply names: a server of another user gives no such right.
    const auto serverProcessId =
        fw::ProcAddress<ServerProcessId>(GetModuleHandleA("kernel32.dll"), "GetNamedPipeServerProcessId");
    ULONG server = 0;
    if (!serverProcessId || !serverProcessId(pipe_.Get(), &server))
        return false;
    fw::CHandle process(OpenProcess(PROCESS_DUP_HANDLE | SYNCHRONIZE, FALSE, server));
    const auto take = [&](uint32_t value, fw::CHandle& into, DWORD access) {
        return DuplicateHandle(process.Get(), reinterpret_cast<HANDLE>(static_cast<uintptr_t>(value)),
                               GetCurrentProcess(), into.Receive(), access, FALSE, 0) != FALSE;
    };
    const DWORD signal = EVENT_MODIFY_STATE | SYNCHRONIZE;
    fw::CHandle requested, replied, ended;
    if (!process || !take(handles[0], mapping_, FILE_MAP_READ | FILE_MAP_WRITE) ||
        !take(handles[2], requested, signal) || !take(handles[3], replied, signal) ||
        !take(handles[4], ended, SYNCHRONIZE)) {
        mapping_.Close();
        return false;
    }
    // Mapping the whole size proves the handle is a section at least that long.
    view_.Attach(MapViewOfFile(mapping_.Get(), FILE_MAP_READ | FILE_MAP_WRITE, 0, 0, kSectionBytes));
    if (!view_) {
        mapping_.Close();
        return false;
    }
    section_ = {static_cast<uint8_t*>(view_.Get()), kDataSectionBytes};
    requested_ = std::move(requested);
    replied_ = std::move(replied);
    ended_ = std::move(ended);
    card_ = std::move(process);
    return true;
}

uint32_t CPipeChannel::Call(uint32_t code, const std::vector<uint8_t>& body, std::vector<uint8_t>* reply) {
    const uint8_t* answer = nullptr;
    size_t size = 0;
    if (!Transact(MakeFrame(code, body), answer, size)) {
        const DWORD error = GetLastError();
        return error ? error : kErrorGenFailure;
    }
    uint32_t status = 0;
    ByteReader rest(nullptr, 0);
    if (!SplitFrame(answer, size, status, rest))
        return kErrorInvalidData;
    if (reply)
        *reply = rest.Rest();
    return status;
}

bool CPipeChannel::Send(const Frame& request) {
    return WriteAll(pipe_.Get(), request.data(), request.size());
}

bool CPipeChannel::Receive(Frame& reply) {
    reply.resize(kFrameHeaderBytes);
    if (!ReadAll(pipe_.Get(), reply.data(), kFrameHeaderBytes))
        return false;
    const uint32_t length = LoadU32(reply.data());
    if (length < kFrameHeaderBytes || length > kMaxFrameBytes) {
        SetLastError(ERROR_INVALID_DATA);
        return false;
    }
    reply.resize(length);
    return ReadAll(pipe_.Get(), reply.data() + kFrameHeaderBytes, length - kFrameHeaderBytes);
}

bool CPipeChannel::Waiting(size_t& bytes) const {
    DWORD available = 0;
    if (!PeekNamedPipe(pipe_.Get(), nullptr, 0, nullptr, &available, nullptr))
        return false;
    bytes = available;
    return true;
}

bool CPipeChannel::Transact(const Frame& request, const uint8_t*& reply, size_t& size) {
    return Transact(request, 1, reply, size);
}

bool CPipeChannel::Transact(const Frame& requests, size_t count, const uint8_t*& replies, size_t& size) {
    // One buffer for every reply, made once (a reply is not zero-filled first) and before
    // the requests go, so nothing can fail between them and their replies.
    const size_t room = std::max<size_t>(count * kMaxFrameBytes, requested_ ? kMailboxBytes : 0);
    if (buffer_.size() < room)
        buffer_.resize(room);
    replies = buffer_.data();
    if (requested_ && count <= kMailboxFrames && requests.size() <= kMailboxBytes)
        return TransactInMailbox(requests, count, size);
    if (!Send(requests))
        return false;
    // Take whatever has arrived in one read; most replies come whole, and together.
    size_t have = 0, whole = 0, frames = 0;
    while (frames < count) {
        DWORD done = 0;
        if (!ReadFile(pipe_.Get(), buffer_.data() + have, static_cast<DWORD>(room - have), &done, nullptr))
            return false;
        if (done == 0) {
            SetLastError(ERROR_BROKEN_PIPE);
            return false;
        }
        have += done;
        if (!CountWholeFrames(buffer_.data(), have, count, whole, frames) || (frames == count && have > whole)) {
            SetLastError(ERROR_INVALID_DATA);
            return false;
        }
    }
    size = whole;
    return true;
}

bool CPipeChannel::TransactInMailbox(const Frame& requests, size_t count, size_t& size) {
    PutInMailbox(section_.data, requests.data(), requests.size());
    if (!SetEvent(requested_.Get()))
        return false;
    const HANDLE waits[] = {replied_.Get(), ended_.Get(), card_.Get()};
    const DWORD woken = WaitForMultipleObjects(3, waits, FALSE, INFINITE);
    if (woken != WAIT_OBJECT_0) {
        SetLastError(woken == WAIT_FAILED ? GetLastError() : ERROR_BROKEN_PIPE);
        return false;
    }
    size_t have = 0, whole = 0, frames = 0;
    if (!TakeFromMailbox(section_.data, buffer_.data(), have) ||
        !CountWholeFrames(buffer_.data(), have, count, whole, frames) || frames != count || whole != have) {
        SetLastError(ERROR_INVALID_DATA);
        return false;
    }
    size = whole;
    return true;
}

bool CPipeChannel::Transact(const Frame& request, Frame& reply) {
    const uint8_t* data = nullptr;
    size_t size = 0;
    if (!Transact(request, data, size))
        return false;
    reply.assign(data, data + size);
    return true;
}

} // namespace pendrel

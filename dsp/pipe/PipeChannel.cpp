#include "PipeChannel.h"

using namespace cardmodel;

namespace pendrel {

namespace {

constexpr int kOpenTries = 20;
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

} // namespace

bool CPipeChannel::Open(const char* name) {
    for (int attempt = 0; attempt < kOpenTries; ++attempt) {
        pipe_.Attach(CreateFileA(name, GENERIC_READ | GENERIC_WRITE, 0, nullptr, OPEN_EXISTING, 0, nullptr));
        if (pipe_.IsValid())
            return true;
        if (GetLastError() != ERROR_PIPE_BUSY || !WaitNamedPipeA(name, kBusyWaitMs))
            return false;
    }
    return false;
}

bool CPipeChannel::Transact(const Frame& request, Frame& reply) {
    if (!WriteAll(pipe_.Get(), request.data(), request.size()))
        return false;
    // Take whatever has arrived in one read; most replies come whole.
    reply.resize(kMaxFrameBytes);
    size_t have = 0;
    uint32_t length = 0;
    while (have < 4 || have < length) {
        DWORD done = 0;
        if (!ReadFile(pipe_.Get(), reply.data() + have, static_cast<DWORD>(reply.size() - have), &done, nullptr))
            return false;
        if (done == 0) {
            SetLastError(ERROR_BROKEN_PIPE);
            return false;
        }
        have += done;
        if (have >= 4 && length == 0) {
            length = common::LoadU32(reply.data());
            if (length < kFrameHeaderBytes || length > kMaxFrameBytes || have > length) {
                SetLastError(ERROR_INVALID_DATA);
                return false;
            }
        }
    }
    reply.resize(length);
    return true;
}

} // namespace pendrel

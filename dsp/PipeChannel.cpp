/*
 * Opens a named pipe and exchanges frames over it, one request and one reply per call. Open must
 * succeed first, since Transact uses the handle it stored. A reply is read in two steps, its
 * length and then the rest.
 */
#include "PipeChannel.h"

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

bool ReadAll(HANDLE pipe, uint8_t* data, size_t size) {
    while (size) {
        DWORD done = 0;
        if (!ReadFile(pipe, data, static_cast<DWORD>(size), &done, nullptr))
            return false;
        // A successful read of zero bytes would keep the loop running without progress, so it
        // counts as a broken pipe.
        if (done == 0) {
            SetLastError(ERROR_BROKEN_PIPE);
            return false;
        }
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
        // Another client may take the freed instance before CreateFileA runs again, hence the
        // loop.
        if (GetLastError() != ERROR_PIPE_BUSY || !WaitNamedPipeA(name, kBusyWaitMs))
            return false;
    }
    return false;
}

bool CPipeChannel::Transact(const Frame& request, Frame& reply) {
    if (!WriteAll(pipe_.Get(), request.data(), request.size()))
        return false;
    uint8_t header[4];
    if (!ReadAll(pipe_.Get(), header, sizeof(header)))
        return false;
    const uint32_t length = ReadU32(header);
    // The length includes its own four bytes: 100 leaves 96 to read. Checking it before the resize
    // bounds the buffer.
    if (length < kFrameHeaderBytes || length > kMaxFrameBytes) {
        SetLastError(ERROR_INVALID_DATA);
        return false;
    }
    reply.assign(header, header + 4);
    reply.resize(length);
    return ReadAll(pipe_.Get(), reply.data() + 4, length - 4);
}

} // namespace pendrel
